import QtQuick
import Parcelo.Shell
import Parcelo.Screens

// One device row of the Send tab: its card with the running upload, 16 px at the start and
// end and 10 px below. A tap goes to the send service (send, pair, or offer to cancel).
Item {
    id: root

    required property string ip
    required property string name
    required property string deviceModel
    required property int deviceType
    required property bool paired
    required property var progress

    implicitHeight: tile.implicitHeight + 10

    DeviceTransferTile {
        id: tile
        objectName: "deviceTile"
        x: 16
        width: root.width - 32
        name: root.name
        deviceIp: root.ip
        deviceModel: root.deviceModel
        deviceType: root.deviceType
        paired: root.paired
        progress: root.progress
        watermarkGlyph: 0xe163 // send
        onTapped: Send.tapDevice(root.ip)
    }
}
