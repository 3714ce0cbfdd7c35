import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The incoming transfer under the header; a tap asks whether to cancel it.
Item {
    id: root

    readonly property bool active: Inbox.receiving

    objectName: "transferCard"
    implicitHeight: active ? tile.implicitHeight + 8 : 0
    visible: implicitHeight > 0
    clip: true
    Behavior on implicitHeight {
        NumberAnimation { duration: 500; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
    }

    DeviceTransferTile {
        id: tile
        width: parent.width
        visible: root.active
        name: Inbox.transferName
        deviceIp: Inbox.transferIp
        deviceModel: Inbox.transferModel
        deviceType: Inbox.transferDeviceType
        paired: true
        progress: Inbox.transferProgress
        onTapped: Inbox.cancelReceive()
    }
}
