import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The Send tab's quick options: whether files that exist on the receiver may be overwritten
// and whether a summary follows an upload, each stored at once (the same switches as in
// Settings, so a change shows on both).
AppSheet {
    id: root
    defaultButton: defaultAction

    title: Texts.tr.text("deviceMenu.quickOptions")
    contentPadding: ({ left: 0, top: 16, right: 0, bottom: 16 })

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: 0

        Item {
            implicitHeight: 10
        }
        QuickSwitch {
            text: Texts.tr.text("confirm.overwriteExisting")
            value: Settings.overwriteExisting
            onChangeRequested: v => Settings.setOverwriteExisting(v)
        }
        QuickSwitch {
            text: Texts.tr.text("upload.showUploadInfo")
            value: Settings.uploadInfo
            onChangeRequested: v => Settings.setUploadInfo(v)
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingLarge
            Layout.rightMargin: Theme.spacingLarge
            Layout.topMargin: Theme.spacingSmall
            implicitHeight: 1
            color: Theme.divider
        }
        Item {
            implicitHeight: 7
        }
        FilledButton {
            id: defaultAction
            Layout.alignment: Qt.AlignHCenter
            text: Texts.tr.text("common.close")
            onClicked: root.close()
        }
    }

    component QuickSwitch: SwitchDelegate {
        id: row

        property bool value
        signal changeRequested(bool newValue)

        Layout.fillWidth: true
        leftPadding: 26
        rightPadding: 22
        checked: value
        font: Theme.bodyLarge
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        Accessible.onPressAction: row.changeRequested(!row.value)
        Accessible.onToggleAction: row.changeRequested(!row.value)
        onToggled: {
            const wanted = checked
            checked = Qt.binding(() => row.value)
            row.changeRequested(wanted)
        }
        indicator: SwitchIndicator {
            control: row
        }
        contentItem: Label {
            rightPadding: Texts.rtl ? 0 : row.indicator.width + 8
            leftPadding: Texts.rtl ? row.indicator.width + 8 : 0
            text: row.text
            font: row.font
            color: Theme.onSurface
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
        }
    }
}
