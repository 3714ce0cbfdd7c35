import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// One sender chip: its (shortened) label, the sender's device icon, the unread count badge.
CountBadge {
    id: root

    property string label
    // What a screen reader calls the chip (the whole name, told apart from its namesakes).
    property string accessibleName: label
    property int glyph: 0
    property bool selected: false
    signal chosen()

    count: 0

    function takeFocus(): void {
        button.forceActiveFocus(Qt.OtherFocusReason)
    }

    AbstractButton {
        id: button
        // Up to two lines of label: a long name wraps before it is cut.
        implicitHeight: Math.max(32, row.implicitHeight + 8)
        implicitWidth: Math.min(row.implicitWidth + 24, 240)
        focusPolicy: Qt.StrongFocus
        onClicked: root.chosen()
        Accessible.name: root.accessibleName
        // One chip of the row is chosen: it reads as checked and as selected.
        Accessible.checkable: true
        Accessible.checked: root.selected
        Accessible.selectable: true
        Accessible.selected: root.selected
        Accessible.onPressAction: root.chosen()
        // The unread count, as the badge shows it.
        Accessible.description: Formats.countBadgeText(root.count)

        background: Rectangle {
            radius: 8
            color: root.selected ? Theme.secondaryContainer
                                 : (button.hovered ? Theme.surfaceContainerHigh : "transparent")
            border.width: root.selected ? 0 : 1
            border.color: Theme.divider
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "transparent"
                border.width: button.visualFocus ? 2 : 0
                border.color: Theme.primary
            }
        }
        contentItem: Item {
            Row {
                id: row
                anchors.centerIn: parent
                spacing: Theme.spacingXSmall
                MaterialIcon {
                    visible: root.glyph !== 0
                    glyph: root.glyph
                    size: Theme.iconSizeSmall
                    color: Theme.onSurface
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    objectName: "chipLabel"
                    text: root.label
                    textFormat: Text.PlainText
                    clip: true // a peer text of stacked accents stays inside its own box
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, 240 - 24 - (root.glyph !== 0 ? 24 : 0))
                    font: Theme.labelLarge
                    color: root.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
