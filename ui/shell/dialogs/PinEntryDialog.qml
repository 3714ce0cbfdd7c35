import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// Asks for a receiver's password or PIN: answers the text exactly as typed, or nothing.
// The text stays hidden until the eye button shows it; in PIN mode only digits go in.
AppDialog {
    id: root
    defaultButton: defaultAction

    property string message
    property bool error: false
    property bool pin: false
    property bool showText: false

    function submit(): void {
        root.answer(field.text)
    }

    title: Texts.tr.text("password.title")

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingXSmall

        TextField {
            id: field
            Layout.fillWidth: true
            focus: true
            echoMode: root.showText ? TextInput.Normal : TextInput.Password
            inputMethodHints: root.pin ? Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                                       : Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            validator: root.pin ? digitsOnly : null
            font: Theme.bodyLarge
            Accessible.name: root.title
            // Qt drops the name of a field whose accessible state says "password"; the role
            // and the hidden text follow the echo mode all the same, so the state is cleared
            // whenever Qt sets it and the field keeps its name.
            Accessible.onPasswordEditChanged: if (Accessible.passwordEdit) Accessible.passwordEdit = false
            onAccepted: root.submit()
            Component.onCompleted: forceActiveFocus()
        }
        IconButton {
            glyph: root.showText ? Icons.visibilityOff : Icons.visibility
            tooltip: Texts.tr.text(root.showText ? "password.hide" : "password.show")
            focusPolicy: Qt.TabFocus
            onClicked: root.showText = !root.showText
        }
    }
    Label {
        visible: root.message.length > 0
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacingText - Theme.spacingLarge // the column's spacing is 16; the message sits 10 px below
        text: Texts.paragraph(root.message)
        textFormat: Text.PlainText
        clip: true // a peer text of stacked accents stays inside its own box
        // Follows the layout direction, whatever the text's own direction.
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: root.error ? Theme.error : Theme.onSurfaceVariant
    }

    RegularExpressionValidator {
        id: digitsOnly
        regularExpression: /[0-9]*/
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
