import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// Hides or shows whole kinds of devices on the Send tab (Android, iOS, Mac, Windows).
// Each tap toggles a kind and stores the whole hidden list (hideDeviceTypes); the menu
// stays open so several kinds can change in one go. Kinds it does not offer stay hidden
// when the stored list has them.
IconButton {
    id: root

    property var hiddenTypes: [] // DeviceType numbers
    // The kinds offered, in this order: android, ios, mac, windows.
    readonly property var offered: [0, 1, 2, 3]

    glyph: 0xe152 // filter_list
    padding: Theme.spacingSmall
    tooltip: Texts.tr.text("devicesPage.filter")
    onClicked: menu.open()

    // A popup rather than a Menu: a Menu closes on every choice.
    Popup {
        id: menu
        objectName: "deviceTypeMenu"
        y: root.height
        x: Texts.rtl ? 0 : root.width - width
        padding: 0
        topPadding: Theme.spacingSmall
        bottomPadding: Theme.spacingSmall
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            radius: Theme.radiusSmall
            color: Theme.surfaceContainer
            ElevationShadow {
                anchors.fill: parent
                z: -1
                elevation: 3
                radius: Theme.radiusSmall
                color: Qt.rgba(0, 0, 0, Theme.dark ? 0.6 : 0.26)
            }
        }

        contentItem: Column {
            LayoutMirroring.enabled: Texts.rtl
            LayoutMirroring.childrenInherit: true

            Repeater {
                model: root.offered
                delegate: CheckDelegate {
                    id: entry
                    required property int modelData
                    readonly property bool shown: root.hiddenTypes.indexOf(modelData) < 0
                    text: DeviceTypes.labels[modelData] ?? ""
                    width: Math.max(implicitWidth, 180)
                    leftPadding: Theme.spacingMedium
                    rightPadding: Theme.spacingMedium
                    topPadding: 0
                    bottomPadding: 0
                    implicitHeight: 40
                    // A check box for screen readers too, its state following the stored
                    // list (an item delegate reads as a list item, whatever its attached
                    // role and check state say).
                    checked: shown
                    indicator: null
                    Accessible.name: text
                    Accessible.onPressAction: entry.toggleType()
                    Accessible.onToggleAction: entry.toggleType()
                    onClicked: {
                        // The click toggled `checked` itself: the stored list decides.
                        checked = Qt.binding(() => entry.shown)
                        Send.toggleDeviceType(modelData)
                    }
                    function toggleType(): void {
                        Send.toggleDeviceType(modelData)
                    }
                    contentItem: Row {
                        spacing: Theme.spacingMedium
                        MaterialIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: entry.shown ? 0xe834 : 0xe835 // check_box, its outline
                            color: entry.shown ? Theme.primary : Theme.onSurfaceVariant
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.text
                            font: Theme.bodyLarge
                            color: Theme.onSurface
                        }
                    }
                }
            }
        }
    }
}
