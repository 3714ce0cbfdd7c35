import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// The nearby devices dialog (its list comes with the devices issue; until then its frame).
AppDialog {
    id: root

    title: Texts.tr.text("devicesPage.title")

    Label {
        Layout.fillWidth: true
        text: Texts.tr.text("devicesPage.noUnpairedDevices")
        color: Theme.mutedText
        font: Theme.bodyMedium
        // Follows the layout direction, whatever the text's own direction.
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }

    actions: [
        TextButton {
            text: Texts.tr.text("common.close")
            onClicked: root.close()
        }
    ]
}
