import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// One destination of the side panel or the drawer: a pill with the icon and the label,
// filled while selected. A tab button, so screen readers read it as a page tab.
TabButton {
    id: root

    property int glyph: 0
    property bool selected: false
    property bool error: false
    property int badgeCount: 0

    readonly property color contentColor: error ? Theme.error
                                                : selected ? Theme.onSecondaryContainer
                                                           : Theme.onSurfaceVariant

    implicitHeight: 56
    implicitWidth: 220
    leftPadding: Theme.spacingMedium
    rightPadding: Theme.spacingMedium
    focusPolicy: Qt.StrongFocus
    // Selection follows the home screen's tab, not the button's own toggling.
    checkable: false
    checked: selected
    Accessible.name: text
    // The badge's count (the Inbox's unread files), as the badge shows it.
    Accessible.description: Formats.countBadgeText(badgeCount)
    Accessible.selected: selected
    Accessible.onPressAction: root.clicked()

    // The window's focus ring follows the pill.
    readonly property Item focusFrame: pill

    background: Item {
        Rectangle {
            id: pill
            anchors.fill: parent
            anchors.leftMargin: root.leftPadding
            anchors.rightMargin: root.rightPadding
            radius: height / 2
            color: root.selected ? Theme.secondaryContainer : "transparent"
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: root.contentColor
                opacity: root.down ? Theme.statePressed : root.hovered ? Theme.stateHover : root.visualFocus ? Theme.stateFocus : 0
            }
        }
    }

    contentItem: Item {
        CountBadge {
            id: icon
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacingLarge
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            count: root.badgeCount
            MaterialIcon {
                glyph: root.glyph
                color: root.contentColor
            }
        }
        Text {
            anchors.left: icon.right
            anchors.leftMargin: Theme.spacingMedium
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacingLarge
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: Theme.labelLarge
            color: root.contentColor
            elide: Text.ElideRight
        }
    }
}
