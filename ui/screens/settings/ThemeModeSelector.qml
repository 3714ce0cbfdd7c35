import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The Theme row: the label, the current mode as its value and three joined toggle
// buttons (light, system, dark). A button picks its mode; a tap on the rest of the row
// moves to the next mode, from dark back to light.
ItemDelegate {
    id: root

    // Index in the order light, system, dark.
    property int currentIndex: 0
    signal modeRequested(int index)

    readonly property var modeKeys: ["settings.themeMode.light", "settings.themeMode.system",
        "settings.themeMode.dark"]
    readonly property var modeGlyphs: [SettingsIcons.lightMode, SettingsIcons.brightnessAuto,
        SettingsIcons.darkMode]

    Layout.fillWidth: true
    leftPadding: Theme.spacingLarge
    rightPadding: Theme.spacingLarge
    topPadding: Theme.spacingSmall
    bottomPadding: Theme.spacingSmall
    focusPolicy: Qt.StrongFocus
    font: Theme.bodyLarge
    text: Texts.tr.text("settings.theme")
    Accessible.name: text
    Accessible.description: Texts.tr.text(modeKeys[currentIndex])
    Accessible.onPressAction: root.clicked()
    onClicked: modeRequested((currentIndex + 1) % 3)

    contentItem: RowLayout {
        spacing: Theme.spacingLarge
        MaterialIcon {
            glyph: SettingsIcons.brightnessMedium
            color: Theme.onSurfaceVariant
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXXSmall
            Label {
                Layout.fillWidth: true
                text: root.text
                font: root.font
                color: Theme.onSurface
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                Layout.fillWidth: true
                text: Texts.tr.text(root.modeKeys[root.currentIndex])
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
        // Joined toggle buttons: one outlined pill split in three.
        Rectangle {
            implicitWidth: buttons.implicitWidth
            implicitHeight: 40
            radius: 20
            color: "transparent"

            Row {
                id: buttons
                anchors.fill: parent
                Repeater {
                    model: 3
                    // One of three: radio buttons (for screen readers too), checked by the
                    // current mode.
                    delegate: RadioButton {
                        id: modeButton

                        required property int index
                        readonly property bool selected: index === root.currentIndex

                        width: 48
                        height: 40
                        padding: 0
                        indicator: null
                        autoExclusive: false
                        focusPolicy: Qt.StrongFocus
                        checked: selected
                        Accessible.name: Texts.tr.text(root.modeKeys[index])
                        Accessible.onPressAction: root.modeRequested(index)
                        Accessible.onToggleAction: root.modeRequested(index)
                        onClicked: {
                            checked = Qt.binding(() => modeButton.selected)
                            root.modeRequested(index)
                        }
                        ToolTip.visible: hovered
                        ToolTip.text: Texts.tr.text(root.modeKeys[index])
                        ToolTip.delay: 600

                        background: Item {
                            readonly property color fill: modeButton.selected
                                ? Theme.secondaryContainer
                                : modeButton.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g,
                                                               Theme.onSurface.b, 0.08)
                                : "transparent"
                            // The outer buttons follow the pill's rounded ends.
                            Rectangle {
                                anchors.fill: parent
                                radius: modeButton.index === 1 ? 0 : 20
                                color: parent.fill
                            }
                            Rectangle {
                                visible: modeButton.index !== 1
                                width: parent.width / 2
                                height: parent.height
                                anchors.right: modeButton.index === 0 ? parent.right : undefined
                                anchors.left: modeButton.index === 2 ? parent.left : undefined
                                color: parent.fill
                            }
                            Rectangle {
                                // The divider between joined buttons.
                                visible: modeButton.index > 0
                                anchors.left: parent.left
                                width: 1
                                height: parent.height
                                color: Theme.outline
                            }
                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: Theme.spacingXXSmall
                                radius: Theme.radiusSmall
                                color: "transparent"
                                border.width: 2
                                border.color: Theme.primary
                                visible: modeButton.visualFocus
                            }
                        }
                        contentItem: MaterialIcon {
                            glyph: root.modeGlyphs[modeButton.index]
                            size: Theme.iconSizeSmall
                            color: modeButton.selected ? Theme.onSecondaryContainer
                                                       : Theme.onSurfaceVariant
                        }
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: "transparent"
                border.width: 1
                border.color: Theme.outline
            }
        }
    }
}
