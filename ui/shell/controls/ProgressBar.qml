import QtQuick
import Parcelo.Shell

// A determinate linear progress bar, 10 px high with round ends: the bar in the primary
// colour on a track in the on-primary colour.
Item {
    id: root

    property real value: 0 // 0.0 to 1.0

    implicitWidth: 200
    implicitHeight: 10
    Accessible.role: Accessible.ProgressBar
    Accessible.name: Math.round(Math.max(0, Math.min(1, value)) * 100) + "%"

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.onPrimary
    }
    Rectangle {
        objectName: "bar"
        height: parent.height
        width: parent.width * Math.max(0, Math.min(1, root.value))
        x: Texts.rtl ? parent.width - width : 0
        radius: height / 2
        color: Theme.primary
    }
}
