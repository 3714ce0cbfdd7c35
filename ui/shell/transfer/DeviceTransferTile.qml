import QtQuick
import QtQuick.Layouts
import Parcelo.Shell

// One device as a card: idle, its model (or kind) and IP address; while a transfer runs,
// the transfer: status line and percentage, a progress bar, the smoothed time left and the
// amount. `progress` is a TransferProgressInfo (or an object with its fields), or null
// when idle. A tap is the caller's (start a transfer, or offer to cancel the running one).
DeviceCard {
    id: root

    property string name
    property string deviceIp
    property string deviceModel // "" when the device gave none
    property int deviceType: 5 // DeviceType; 5 is unknown
    property bool paired: false
    property var progress: null

    readonly property bool busy: view.busy
    readonly property color tintColor: Qt.rgba(Theme.surfaceTint.r, Theme.surfaceTint.g,
                                               Theme.surfaceTint.b, 0.08)

    tappable: true
    glyph: DeviceTypes.glyphs[deviceType] ?? DeviceTypes.glyphs[5]
    iconColor: Theme.onSurface
    color: Qt.tint(paired ? Theme.secondaryContainer : Theme.surfaceContainer, tintColor)
    trailingGlyph: busy ? 0xe5c9 : 0 // cancel (a crossed circle)
    accessibleName: busy ? shownName + ", " + view.statusText + ", " + view.percentText
                         : shownName + ", " + modelText + ", " + deviceIp
    // The peer's name and model on one line each, whatever breaks they hold.
    readonly property string shownName: Texts.oneLine(name)
    readonly property string modelText: deviceModel.length > 0
                                        ? Texts.oneLine(deviceModel)
                                        : (DeviceTypes.labels[deviceType] ?? "")

    TransferProgressView {
        id: view
        progress: root.progress
    }

    title: Text {
        text: root.paired ? root.shownName : Texts.isolate(root.name) + " *"
        textFormat: Text.PlainText
        // A name of stacked accents must not draw over the cards around it.
        clip: true
        font.family: Theme.fontFamily
        font.pixelSize: 28
        color: Theme.onSurface
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: Text.AlignLeft
    }

    content: Item {
        implicitHeight: Math.max(idle.implicitHeight, busyColumn.implicitHeight)
        height: implicitHeight

        Flow {
            id: idle
            objectName: "idle"
            width: parent.width
            spacing: 10
            opacity: root.busy ? 0 : 1
            visible: opacity > 0
            Behavior on opacity {
                NumberAnimation {
                    duration: 250
                }
            }

            Text {
                objectName: "model"
                width: Math.min(implicitWidth, idle.width)
                text: root.modelText
                textFormat: Text.PlainText
                clip: Texts.needsClip(text)
                font: Theme.bodyMedium
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Text {
                text: root.deviceIp
                textFormat: Text.PlainText
                font: Theme.bodyMedium
                color: Theme.onSurface
            }
        }

        Column {
            id: busyColumn
            objectName: "busy"
            width: parent.width - 5
            opacity: root.busy ? 1 : 0
            visible: opacity > 0
            Behavior on opacity {
                NumberAnimation {
                    duration: 250
                }
            }

            RowLayout {
                width: parent.width
                spacing: 5
                Text {
                    objectName: "status"
                    Layout.fillWidth: true
                    text: view.statusText
                    textFormat: Text.PlainText
                    clip: true
                    font: Theme.labelSmall
                    color: Theme.mutedText
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    objectName: "percent"
                    text: view.percentText
                    font: Theme.labelSmall
                    color: Theme.mutedText
                }
            }
            Item {
                width: 1
                height: 3
            }
            ProgressBar {
                width: parent.width
                height: 10
                value: view.fraction
            }
            Item {
                width: 1
                height: 2
            }
            RowLayout {
                width: parent.width
                spacing: 5
                Text {
                    objectName: "remaining"
                    Layout.fillWidth: true
                    text: view.remainingText
                    font: Theme.labelSmall
                    color: Theme.mutedText
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    opacity: text.length > 0 ? 1 : 0
                    Behavior on opacity {
                        NumberAnimation {
                            duration: 250
                        }
                    }
                }
                Text {
                    objectName: "amount"
                    text: view.amountText
                    font: Theme.labelSmall
                    color: Theme.mutedText
                }
            }
        }
    }
}
