import QtQuick
import Parcelo.Shell

// A tappable card around a FileCard (its default child): 16 px corners, a faint primary
// outline, raised, 6 px margin. Emits tapped and longPressed.
Item {
    id: root

    default property alias content: holder.data
    property string accessibleName

    signal tapped
    signal longPressed

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: root.tapped()
    activeFocusOnTab: true
    // The window's focus ring follows the rounded card.
    readonly property Item focusFrame: card
    Keys.onReturnPressed: root.tapped()
    Keys.onSpacePressed: root.tapped()

    ElevationShadow {
        anchors.fill: card
        elevation: 6
        radius: Theme.radiusCard
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.87 : 0.26)
    }
    Rectangle {
        id: card
        anchors.fill: parent
        anchors.margins: 6
        radius: Theme.radiusCard
        color: Theme.surfaceRaised
        clip: true
        layer.enabled: true // clips the child to the rounded corners, anti-aliased
        layer.smooth: true

        Item {
            id: holder
            anchors.fill: parent
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.radiusCard
            color: Theme.onSurface
            opacity: area.pressed ? Theme.statePressed : area.containsMouse || root.activeFocus ? Theme.stateHoverSubtle : 0
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: root.tapped()
            onPressAndHold: root.longPressed()
        }
    }
    Rectangle {
        anchors.fill: card
        radius: Theme.radiusCard
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b,
                              Theme.dark ? 0.22 : 0.14)
    }
}
