import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// Edits one paired device: the name shown for it here and what it may do. Answers
// {editedAlias (a text or null), allowUpload, allowOverwrite, hideDevice} on "OK"; "Cancel"
// and a dismissal answer nothing. It stores nothing itself.
AppDialog {
    id: root
    // While the name is edited, Return ends the edit (the field's own action).
    defaultButton: editor.editing ? null : defaultAction

    property string alias
    property var editedAlias
    property bool allowUpload: true
    property bool allowOverwrite: true
    property bool hideDevice: false

    function finishNameEdit(): void {
        nameField.text = editor.finishNameEdit(nameField.text)
        // The field goes: the focus goes back to the button that opened it.
        if (nameField.activeFocus || doneButton.activeFocus)
            editButton.forceActiveFocus(Qt.OtherFocusReason)
    }

    function save(): void {
        const edited = editor.savedEditedAlias(nameField.text)
        root.answer({
            editedAlias: edited === undefined ? null : edited,
            allowUpload: root.allowUpload,
            allowOverwrite: root.allowOverwrite,
            hideDevice: root.hideDevice
        })
    }

    PairedDeviceEditor {
        id: editor
        alias: root.alias
        editedAlias: root.editedAlias
    }

    padding: Theme.spacingLarge
    // Its heading is the device's name (no title of its own): a screen reader names the
    // dialog by it.
    Accessible.name: editor.name

    RowLayout {
        Layout.fillWidth: true
        Layout.preferredWidth: 320
        spacing: Theme.spacingXSmall

        Label {
            objectName: "deviceName"
            visible: !editor.editing
            Layout.fillWidth: true
            text: Texts.oneLine(editor.name)
            textFormat: Text.PlainText
            clip: true // a peer text of stacked accents stays inside its own box
            font: Theme.headlineSmall
            color: Theme.onSurface
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        IconButton {
            id: editButton
            visible: !editor.editing
            glyph: DeviceIcons.edit
            tooltip: Texts.tr.text("deviceMenu.editName")
            onClicked: {
                editor.editing = true
                nameField.forceActiveFocus()
            }
        }

        TextField {
            id: nameField
            objectName: "nameField"
            visible: editor.editing
            Layout.fillWidth: true
            text: editor.name
            selectByMouse: true
            font: Theme.bodyLarge
            Accessible.name: Texts.tr.text("deviceMenu.editName")
            onAccepted: root.finishNameEdit()
        }
        IconButton {
            id: doneButton
            visible: editor.editing
            glyph: Icons.check
            tooltip: Texts.tr.text("common.done")
            onClicked: root.finishNameEdit()
        }
    }

    Label {
        Layout.fillWidth: true
        text: Texts.tr.text("deviceMenu.permissions")
        font: Theme.titleMedium
        color: Theme.onSurface
        horizontalAlignment: Text.AlignLeft
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: -8
        spacing: 0

        PermissionRow {
            Layout.fillWidth: true
            glyph: Icons.fileUpload
            text: Texts.tr.text("deviceMenu.uploadFiles")
            checked: root.allowUpload
            onToggled: root.allowUpload = checked
        }
        PermissionRow {
            Layout.fillWidth: true
            glyph: DeviceIcons.fileCopy
            text: Texts.tr.text("deviceMenu.overwriteFiles")
            checked: root.allowOverwrite
            onToggled: root.allowOverwrite = checked
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingXSmall
            Layout.bottomMargin: Theme.spacingXSmall
            implicitHeight: 1
            color: Theme.divider
        }
        Switch {
            id: hide
            Layout.fillWidth: true
            text: Texts.tr.text("deviceMenu.hideFromList")
            checked: root.hideDevice
            font: Theme.bodyLarge
            leftPadding: Texts.rtl ? indicator.width + 8 : 0
            rightPadding: Texts.rtl ? 0 : indicator.width + 8
            topPadding: 6
            bottomPadding: 6
            indicator: SwitchIndicator {
                control: hide
            }
            contentItem: Label {
                text: hide.text
                font: hide.font
                color: Theme.onSurface
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
            }
            Component.onCompleted: indicator.x = Qt.binding(() => Texts.rtl ? 0 : hide.width - hide.indicator.width)
            Accessible.name: text
            Accessible.onPressAction: {
                toggle()
                toggled()
            }
            onToggled: root.hideDevice = checked
        }
    }

    actions: [
        TextButton {
            text: Texts.tr.text("common.cancel")
            onClicked: root.close()
        },
        FilledButton {
            id: defaultAction
            text: Texts.tr.text("common.ok")
            onClicked: root.save()
        }
    ]
}
