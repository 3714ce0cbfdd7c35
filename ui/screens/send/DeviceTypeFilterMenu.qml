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

    // A popup rather than a Menu: a Menu closes on every choice. It takes the keyboard
    // focus on its first entry; the arrows (and Tab) go round the entries, Space or Return
    // toggles one, Escape closes it and the focus goes back to the button.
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
        // Named as the button that opens it.
        Accessible.name: root.tooltip
        onOpened: entries.itemAt(0).forceActiveFocus(Qt.PopupFocusReason)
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
                id: entries
                model: root.offered
                delegate: CheckDelegate {
                    id: entry
                    required property int modelData
                    required property int index
                    readonly property bool shown: root.hiddenTypes.indexOf(modelData) < 0
                    text: DeviceTypes.labels[modelData] ?? ""
                    width: Math.max(implicitWidth, 180)
                    leftPadding: Theme.spacingMedium
                    rightPadding: Theme.spacingMedium
                    topPadding: 0
                    bottomPadding: 0
                    implicitHeight: 40
                    focusPolicy: Qt.StrongFocus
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
                    function focusEntry(step: int): void {
                        const count = entries.count
                        entries.itemAt((index + step + count) % count).forceActiveFocus(
                            step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                    }
                    Keys.onReturnPressed: entry.toggleType()
                    Keys.onEnterPressed: entry.toggleType()
                    Keys.onDownPressed: entry.focusEntry(1)
                    Keys.onUpPressed: entry.focusEntry(-1)
                    Keys.onTabPressed: entry.focusEntry(1)
                    Keys.onBacktabPressed: entry.focusEntry(-1)
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                            entry.focusEntry((event.key === Qt.Key_Home ? 0 : entries.count - 1)
                                             - entry.index)
                            event.accepted = true
                        }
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
