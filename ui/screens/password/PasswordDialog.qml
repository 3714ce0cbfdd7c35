import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// Locks this device's Inbox with a password or PIN that senders must give: the lock on or
// off, a new password, or the stored one kept. The stored secret is never shown (only
// whether one exists), the typed text is always obscured, goes only to the settings (which
// keep its hash) and is cleared from the field when the dialog closes.
AppDialog {
    id: root
    defaultButton: defaultAction

    property bool hasPassword: false

    property bool lockEnabled: hasPassword
    property bool keepStored: hasPassword
    readonly property bool fieldEmpty: field.length === 0
    readonly property bool canSave: !lockEnabled || !fieldEmpty || keepStored

    function save(): void {
        if (!canSave || !opened)
            return
        Settings.savePassword(root, lockEnabled, field.text, keepStored)
    }

    // Shown by no header (the switch row is the header): it names the dialog for readers.
    title: Texts.tr.text("password.title")

    header: Item {
        implicitHeight: lockRow.implicitHeight + 24
        implicitWidth: lockRow.implicitWidth + 48
        LayoutMirroring.enabled: Texts.rtl
        LayoutMirroring.childrenInherit: true

        SwitchDelegate {
            id: lockRow
            x: 24
            y: 20
            width: parent.width - 48
            padding: 0
            leftPadding: 0
            rightPadding: 0
            text: Texts.tr.text("password.lockInbox")
            font: Theme.titleLarge
            checked: root.lockEnabled
            focusPolicy: Qt.StrongFocus
            Accessible.name: text
            Accessible.onPressAction: root.lockEnabled = !root.lockEnabled
            Accessible.onToggleAction: root.lockEnabled = !root.lockEnabled
            onToggled: {
                root.lockEnabled = checked
                checked = Qt.binding(() => root.lockEnabled)
            }
            indicator: SwitchIndicator {
                control: lockRow
            }
            contentItem: Label {
                rightPadding: Texts.rtl ? 0 : lockRow.indicator.width + 8
                leftPadding: Texts.rtl ? lockRow.indicator.width + 8 : 0
                text: lockRow.text
                font: lockRow.font
                color: Theme.onSurface
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    TextField {
        id: field

        Layout.fillWidth: true
        echoMode: TextInput.Password
        enabled: root.lockEnabled
        placeholderText: root.keepStored ? Texts.tr.text("settings.passwordState.set")
                                         : Texts.tr.text("password.hint")
        placeholderTextColor: enabled ? Theme.onSurfaceVariant : Theme.disabledContent
        font: Theme.bodyLarge
        selectByMouse: true
        // The field is never copied from.
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText
        rightPadding: Texts.rtl ? 12 : clearButton.width + 4
        leftPadding: Texts.rtl ? clearButton.width + 4 : 12
        Accessible.role: Accessible.EditableText
        Accessible.name: Texts.tr.text("password.title")
        // Qt drops the name of a field whose accessible state says "password"; the role and
        // the hidden text follow the echo mode all the same, so the state is cleared
        // whenever Qt sets it and the field keeps its name.
        Accessible.onPasswordEditChanged: if (Accessible.passwordEdit) Accessible.passwordEdit = false
        onAccepted: root.save()
        Component.onCompleted: {
            if (!root.keepStored)
                forceActiveFocus()
        }

        IconButton {
            id: clearButton
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.fieldEmpty || root.keepStored
            enabled: root.lockEnabled
            glyph: SettingsIcons.clear
            tooltip: Texts.tr.text("upload.clear")
            onClicked: {
                field.clear()
                root.keepStored = false
                field.forceActiveFocus()
            }
        }
    }

    Label {
        Layout.fillWidth: true
        text: Texts.tr.text("password.help")
        font: Theme.bodyMedium
        // Dimmed to on-surface at 50 % while the lock is off.
        color: root.lockEnabled ? Theme.onSurfaceVariant : Theme.mutedText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }

    // The typed text leaves memory with the field when the dialog closes.
    onClosed: field.clear()

    actions: [
        TextButton {
            text: Texts.tr.text("common.cancel")
            onClicked: root.close()
        },
        FilledButton {
            id: defaultAction
            text: Texts.tr.text("common.ok")
            enabled: root.canSave
            onClicked: root.save()
        }
    ]
}
