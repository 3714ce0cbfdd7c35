import QtQuick
import QtQuick.Controls
import Parcelo.Shell

// Starts a search for nearby devices; while one runs, a spinner stands in for the icon
// (the button stays pressable: a second press starts nothing new).
IconButton {
    id: root

    property bool scanning: NearbyScan.scanning

    glyph: 0xe5d5 // refresh
    tooltip: Texts.tr.text("upload.refresh")
    checked: scanning
    onClicked: NearbyScan.refresh()
    contentItem: Item {
        implicitWidth: 24
        implicitHeight: 24

        MaterialIcon {
            anchors.centerIn: parent
            visible: !root.scanning
            glyph: root.glyph
            color: root.iconColor
        }
        BusyIndicator {
            objectName: "spinner"
            anchors.centerIn: parent
            visible: root.scanning
            running: root.scanning
            width: 24
            height: 24
            padding: Theme.spacingXSmall
        }
    }
}
