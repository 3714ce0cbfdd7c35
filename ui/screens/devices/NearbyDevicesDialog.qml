import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// "Add device": the devices that discovery found and that are not paired, live. A tap sends
// the pairing request at once; "Look up IP address" reaches a device by its address.
AppDialog {
    id: root

    title: Texts.tr.text("devices.addDevice")
    outerHorizontalMargin: 40
    outerVerticalMargin: parent && parent.height > 500 ? 80 : 24

    header: RowLayout {
        LayoutMirroring.enabled: Texts.rtl
        LayoutMirroring.childrenInherit: true
        spacing: Theme.spacingXSmall
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingXLarge
            Layout.topMargin: Theme.spacingXLarge
            text: root.title
            font: Theme.headlineSmall
            color: Theme.onSurface
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            Accessible.role: Accessible.Heading
        }
        RescanButton {
            scanning: Devices.scanning
            Layout.rightMargin: Theme.spacingLarge
            Layout.topMargin: 20
        }
    }

    Label {
        visible: Devices.unpaired.count === 0
        Layout.fillWidth: true
        Layout.topMargin: -2
        Layout.bottomMargin: -2
        text: Texts.tr.text("devicesPage.noUnpairedDevices")
        color: Theme.mutedText
        font: Theme.bodyMedium
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        visible: Devices.unpaired.count > 0
        Layout.fillWidth: true
        Layout.topMargin: -8
        Layout.bottomMargin: -8
        spacing: 0
        Repeater {
            model: Devices.unpaired
            delegate: DeviceRowButton {
                required property int index
                required property string name
                required property int glyph
                Layout.fillWidth: true
                text: name
                iconGlyph: glyph
                onClicked: {
                    const row = index
                    root.close()
                    Devices.pairWithNearby(row)
                }
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.divider
    }

    DeviceRowButton {
        Layout.fillWidth: true
        Layout.topMargin: -8
        text: Texts.tr.text("devices.lookUpIpAddress")
        iconGlyph: DeviceIcons.search
        onClicked: {
            root.close()
            Navigator.openRoute(Navigator, "Parcelo.Screens", "AddDeviceDialog", {})
        }
    }

    actions: [
        TextButton {
            text: Texts.tr.text("common.cancel")
            onClicked: root.close()
        }
    ]

    Timer {
        // After the first frame.
        interval: 0
        running: true
        onTriggered: Devices.scanOnOpen()
    }
}
