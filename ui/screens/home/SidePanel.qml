import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The wide layout's side panel: all five destinations (and the server-error entry while
// the server is down) over the part of the window's gradient below it, with a thin border
// on its end edge.
Item {
    id: root

    property real windowWidth
    property real windowHeight

    Accessible.role: Accessible.PageTabList
    Accessible.name: Texts.tr.text("common.navigationBar")

    SidePanelBackground {
        anchors.fill: parent
        extentWidth: root.windowWidth
        extentHeight: root.windowHeight
        // In right-to-left text the panel sits at the window's right edge.
        offsetX: Texts.rtl ? Math.max(0, root.windowWidth - root.width) : 0
    }
    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        color: Theme.divider
        opacity: 0.5
    }

    Flickable {
        anchors.fill: parent
        contentHeight: list.implicitHeight + 12
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        NavigationList {
            id: list
            y: 12
            width: parent.width
            showServerError: Home.serverError
            onDestinationSelected: index => Home.selectDestination(index, false)
        }
    }
}
