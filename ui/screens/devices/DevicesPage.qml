import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The Devices tab: the name other devices see, and the paired devices in the user's
// order. Rows are reordered by dragging their handle (or Ctrl+Up/Down on it), edited by a
// tap and removed after a confirmation. Everything shown is the services' current state.
Item {
    id: root

    property bool asTab: true
    readonly property var layout: Devices.listLayout(Window.width, width, asTab, Texts.rtl)
    readonly property bool cardStyle: layout.cardStyle

    ReorderableDeviceList {
        // Not "list": inside the row delegate that name is the row's own property.
        id: pairedList

        objectName: "pairedDevices"
        anchors.fill: parent
        anchors.leftMargin: root.layout.left
        anchors.rightMargin: root.layout.right
        topMargin: root.layout.top
        // Room for the floating button below the last row.
        bottomMargin: root.layout.bottom + (Devices.paired.count > 0 ? 80 : 0)
        spacing: root.cardStyle ? 4 : 0
        sourceModel: Devices.paired
        onReordered: (from, to) => Devices.reorder(from, to)
        Accessible.role: Accessible.List
        Accessible.name: Texts.tr.text("devices.title")

        header: Item {
            width: pairedList.width
            implicitHeight: card.implicitHeight + card.anchors.topMargin + card.anchors.bottomMargin
            height: Devices.paired.count > 0
                    ? implicitHeight
                    : Math.max(implicitHeight + empty.implicitHeight + 16,
                               pairedList.height - pairedList.topMargin - pairedList.bottomMargin)

            OwnDeviceCard {
                id: card
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.topMargin: root.cardStyle ? 0 : 8
                anchors.bottomMargin: Theme.spacingSmall
                anchors.leftMargin: root.cardStyle ? 0 : 16
                anchors.rightMargin: root.cardStyle ? 0 : 16
                alias: Devices.ownAlias
                onEdit: Devices.editOwnName()
            }

            // Centred in the space below the card while nothing is paired.
            Label {
                id: empty
                visible: Devices.paired.count === 0
                anchors.top: card.bottom
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.topMargin: Theme.spacingSmall
                anchors.leftMargin: root.cardStyle ? 0 : 16
                anchors.rightMargin: root.cardStyle ? 0 : 16
                text: Texts.tr.text("devices.noPairedDevices")
                font: Theme.bodyLarge
                color: Theme.mutedText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
            }
        }

        rowDelegate: PairedDeviceTile {
            list: pairedList
            cardStyle: root.cardStyle
            width: pairedList.width
            onEdit: row => Devices.editPaired(row)
            onRemove: row => Devices.removePaired(root, row)
        }
    }
}
