import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// "Look up IP address": asks an address (with an optional port) for its device and, when
// one answers, closes and offers to send it a pairing request.
AppDialog {
    id: root
    defaultButton: defaultAction

    title: Texts.tr.text("deviceEdit.title")

    AddDeviceLookup {
        id: lookup
        onFound: root.close()
        // The field was disabled during the lookup: give it back for another attempt.
        onStateChanged: if (!busy) field.forceActiveFocus()
    }

    Label {
        Layout.fillWidth: true
        text: Texts.paragraph(Texts.tr.format("deviceEdit.portNote", { port: lookup.defaultPort }))
        textFormat: Text.PlainText
        font: Theme.bodyMedium
        color: Theme.onSurfaceVariant
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }

    TextField {
        id: field
        objectName: "addressField"
        Layout.fillWidth: true
        Layout.topMargin: -6
        placeholderText: Texts.tr.text("deviceEdit.addressHint")
        placeholderTextColor: enabled ? Theme.onSurfaceVariant : Theme.disabledContent
        enabled: !lookup.busy
        selectByMouse: true
        font: Theme.bodyLarge
        // Addresses read left to right in every language.
        horizontalAlignment: Text.AlignLeft
        LayoutMirroring.enabled: false
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        // Named by the dialog's title, its only label (the example it shows while empty is
        // its description).
        Accessible.name: Texts.tr.text("deviceEdit.title")
        onAccepted: lookup.submit(text)
        Component.onCompleted: forceActiveFocus()
    }

    RowLayout {
        visible: lookup.failed
        Layout.fillWidth: true
        Layout.topMargin: -6
        spacing: 5
        MaterialIcon {
            glyph: Icons.error
            size: Theme.iconSize
            color: Theme.error
        }
        Label {
            objectName: "lookupError"
            Layout.fillWidth: true
            text: Texts.tr.text("errors.failedToConnect")
            font: Theme.bodyMedium
            color: Theme.error
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
    }

    actions: [
        TextButton {
            text: Texts.tr.text("common.cancel")
            onClicked: root.close()
        },
        FilledButton {
            id: defaultAction
            text: Texts.tr.text("password.submit")
            enabled: !lookup.busy
            onClicked: lookup.submit(field.text)
        }
    ]
}
