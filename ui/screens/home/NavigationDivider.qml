import QtQuick
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// A divider between groups of destinations: 36 px high, indented 28 px on both sides.
Item {
    property color lineColor: Theme.divider

    Layout.fillWidth: true
    implicitHeight: 36
    Accessible.ignored: true

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        height: 1
        color: parent.lineColor
    }
}
