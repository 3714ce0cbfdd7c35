import QtQuick
import QtQuick.Controls
import Parcelo.Shell

// Stand-in refresh button of the nearby dialog until the shared rescan button is merged.
IconButton {
    glyph: DeviceIcons.refresh
    tooltip: Texts.tr.text("upload.refresh")
    enabled: !Devices.scanning
    onClicked: Devices.rescan()
}
