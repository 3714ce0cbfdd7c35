import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// "Network Log & Info": the network log (live, newest 300 lines, copy, clear) and the
// facts that matter when two devices cannot find each other (copy, reset). Opened as a
// page of its own:
//   Navigator.openPage("Parcelo.Screens", "NetworkLogPage", Texts.tr.text("networkLog.title"), {})
Item {
    id: root

    readonly property string title: Texts.tr.text("networkLog.title")
    readonly property int logIcon: 0xe8d2 // subject
    property alias currentTab: tabs.currentIndex

    objectName: "networkLogPage"
    Accessible.role: Accessible.Pane
    Accessible.name: title

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: tabs

            Layout.fillWidth: true
            background: Rectangle {
                color: "transparent"
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.divider
                }
            }

            Repeater {
                model: [
                    { glyph: root.logIcon, name: Texts.tr.text("networkLog.logTab") },
                    { glyph: Icons.info, name: Texts.tr.text("networkLog.infoTab") }
                ]
                TabButton {
                    id: tab

                    required property var modelData
                    required property int index

                    implicitHeight: 48
                    contentItem: MaterialIcon {
                        glyph: tab.modelData.glyph
                        color: tab.checked ? Theme.primary : Theme.onSurfaceVariant
                    }
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: modelData.name
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.name
                    Accessible.onPressAction: tabs.currentIndex = index
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            // Tab 1: the log, oldest first; new lines appear at the bottom.
            ListView {
                id: logView

                // At the end when the user has not scrolled up: new lines stay in view.
                property bool following: true

                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: NetworkLog.lines
                ScrollBar.vertical: ScrollBar {}
                Accessible.role: Accessible.List
                Accessible.name: Texts.tr.text("networkLog.logTab")

                onMovementEnded: following = atYEnd
                onCountChanged: if (following) Qt.callLater(positionViewAtEnd)

                header: Item {
                    width: logView.width
                    height: 16 + 20
                }
                delegate: LogLineView {
                    required property var model

                    x: (logView.width - width) / 2
                    width: Math.min(Theme.scrollColumnMaxWidth, logView.width) - 2 * Theme.spacingLarge
                    prefix: model.prefix
                    text: model.text
                }
                footer: ColumnLayout {
                    x: (logView.width - width) / 2
                    width: Math.min(Theme.scrollColumnMaxWidth, logView.width) - 2 * Theme.spacingLarge
                    spacing: 0

                    Label {
                        visible: NetworkLog.empty
                        Layout.fillWidth: true
                        Layout.bottomMargin: 20
                        text: Texts.tr.text("networkLog.empty")
                        font: Theme.bodyMedium
                        color: Theme.onSurfaceVariant
                        horizontalAlignment: Text.AlignLeft
                    }
                    Item {
                        Layout.preferredHeight: 20
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 10

                        FilledButton {
                            text: Texts.tr.text("networkLog.copy")
                            enabled: !NetworkLog.empty
                            onClicked: NetworkLog.copyLog(root)
                        }
                        FilledButton {
                            text: Texts.tr.text("networkLog.clear")
                            enabled: !NetworkLog.empty
                            onClicked: NetworkLog.clearLog()
                        }
                    }
                    Item {
                        Layout.preferredHeight: 10 + 16
                    }
                }
            }

            // Tab 2: the facts, then copy and reset.
            ScrollColumnPage {
                id: infoPage

                Repeater {
                    model: (NetworkLog.infoRevision, NetworkLog.infoRows(root.width, root.height))
                    SystemInfoRow {
                        required property var modelData

                        Layout.fillWidth: true
                        label: modelData.label
                        value: modelData.value
                    }
                }
                Item {
                    Layout.preferredHeight: 20
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 10

                    FilledButton {
                        text: Texts.tr.text("networkLog.copyInfo")
                        onClicked: NetworkLog.copySystemInfo(root)
                    }
                    FilledButton {
                        text: Texts.tr.text("networkLog.reset")
                        onClicked: NetworkLog.confirmReset(root)
                    }
                }
                Item {
                    Layout.preferredHeight: 10
                }
            }
        }
    }
}
