import QtQuick
import Parcelo.Shell

// The accent colour as a 48 px circle with a soft shadow and a faint outline; it takes
// no taps of its own.
Item {
    id: root

    property color color

    implicitWidth: Theme.touchTarget
    implicitHeight: Theme.touchTarget
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: Theme.spacingXXSmall
        anchors.bottomMargin: -2
        radius: width / 2
        color: Theme.shadow
        opacity: Theme.dark ? 0.35 : 0.15
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.color
        border.width: 1
        border.color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.2)
    }
}
