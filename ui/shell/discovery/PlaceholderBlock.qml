import QtQuick
import Parcelo.Shell

// A rounded block standing for one line of text: sized by a sample text that is not seen.
Item {
    id: root

    property color color: Theme.onSurfaceVariant
    property string text
    property real fontSize: 0 // 0: the default body size

    implicitWidth: sample.implicitWidth + 10
    implicitHeight: sample.implicitHeight

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        radius: 5
        color: root.color
    }
    Text {
        id: sample
        x: 5
        width: Math.min(implicitWidth, root.width - 10)
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: root.fontSize > 0 ? root.fontSize : Theme.bodyMedium.pixelSize
        color: "transparent"
        elide: Text.ElideRight
        Accessible.ignored: true
    }
}
