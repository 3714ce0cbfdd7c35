import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// Asks whether files that exist may be replaced: "Yes" answers true, "No" false,
// "Cancel" nothing. `names`: the clashing names, one per line, or empty.
AppDialog {
    id: root
    defaultButton: defaultAction

    property string names

    title: Texts.tr.text(Formats.overwriteTitleIsPlural(names)
                         ? "confirm.overwriteFiles" : "confirm.overwriteFile")
    outerHorizontalMargin: 16
    outerVerticalMargin: 32

    Label {
        visible: root.names.length > 0
        Layout.fillWidth: true
        text: root.names
        textFormat: Text.PlainText
        clip: true // a peer text of stacked accents stays inside its own box
        // Follows the layout direction, whatever the text's own direction.
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.WrapAnywhere
        font: Theme.bodyMedium
        color: Theme.onSurfaceVariant
    }

    actions: [
        TextButton {
            text: Texts.tr.text("common.yes")
            onClicked: root.answer(true)
        },
        TextButton {
            text: Texts.tr.text("common.no")
            onClicked: root.answer(false)
        },
        FilledButton {
            id: defaultAction
            text: Texts.tr.text("common.cancel")
            onClicked: root.close()
        }
    ]
}
