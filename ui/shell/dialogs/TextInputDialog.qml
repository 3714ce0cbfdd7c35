import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// One line of text: answers the text without surrounding white space ("OK" or Enter), or
// nothing ("Cancel").
AppDialog {
    id: root
    defaultButton: defaultAction

    property string initialText

    function submit(): void {
        root.answer(field.text.trim())
    }

    TextField {
        id: field
        Layout.fillWidth: true
        text: root.initialText
        focus: true
        selectByMouse: true
        font: Theme.bodyLarge
        Accessible.name: root.title
        onAccepted: root.submit()
        Component.onCompleted: forceActiveFocus()
    }

    actions: [
        TextButton {
            text: Texts.tr.text("common.cancel")
            onClicked: root.close()
        },
        FilledButton {
            id: defaultAction
            text: Texts.tr.text("common.ok")
            onClicked: root.submit()
        }
    ]
}
