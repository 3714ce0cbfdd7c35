import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// Asks to confirm: "OK" answers true, "Cancel" false.
AppDialog {
    id: root
    defaultButton: defaultAction

    property string text

    Label {
        Layout.fillWidth: true
        text: Texts.paragraph(root.text)
        textFormat: Text.PlainText
        clip: true // a peer text of stacked accents stays inside its own box
        // Follows the layout direction, whatever the text's own direction.
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: Theme.onSurfaceVariant
    }

    actions: [
        TextButton {
            text: Texts.tr.text("common.cancel")
            onClicked: root.answer(false)
        },
        FilledButton {
            id: defaultAction
            text: Texts.tr.text("common.ok")
            onClicked: root.answer(true)
        }
    ]
}
