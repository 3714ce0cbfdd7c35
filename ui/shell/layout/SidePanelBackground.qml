import QtQuick
import Parcelo.Shell

// The home screen's side panel: its fill colour and over it the part of the window's page
// gradient that lies under the panel, at 95 % opacity (93 % in the dark theme).
Item {
    id: root

    property color fillColor: Theme.surface
    // The window's size and the panel's distance from the window's left edge.
    property real extentWidth: width
    property real extentHeight: height
    property real offsetX: 0

    opacity: Theme.dark ? 0.93 : 0.95

    Rectangle {
        anchors.fill: parent
        color: root.fillColor
    }
    PageBackground {
        anchors.fill: parent
        extentWidth: root.extentWidth
        extentHeight: root.extentHeight
        offsetX: -root.offsetX
    }
}
