import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// One received file as a list row: thumbnail, name, subtitle, menu or selection mark, and
// the unread dot at the leading edge.
InboxEntryDragItem {
    id: root

    property string fileName
    property string filePath
    property int fileType: 6
    property string subtitle
    property bool unread: false
    property bool selected: false
    property bool selecting: false
    property bool roomy: false
    property bool filePreviews: true

    implicitHeight: Math.max(64, column.implicitHeight + 16)
    onTapped: InboxModel.onEntryTap(entryIndex)
    onLongPressed: InboxModel.onEntryLongPress(entryIndex)

    Accessible.role: Accessible.ListItem
    Accessible.name: root.fileName
    Accessible.description: root.subtitle
    Accessible.selectable: root.selecting
    Accessible.selected: root.selected
    Accessible.onPressAction: InboxModel.onEntryTap(entryIndex)

    Rectangle {
        anchors.fill: parent
        radius: root.roomy ? 16 : 0
        color: root.selected ? Qt.alpha(Theme.primary, Theme.dark ? 0.24 : 0.16)
                             : Theme.surfaceElevated
    }

    UnreadDot {
        unread: root.unread
        x: Texts.rtl ? parent.width - width - 5 : 5
        anchors.verticalCenter: parent.verticalCenter
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 4
        spacing: 16

        InboxThumbnail {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            filePath: root.filePath
            fileType: root.fileType
            previews: root.filePreviews
        }

        ColumnLayout {
            id: column
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: root.fileName
                textFormat: Text.PlainText
                font: Theme.bodyLarge
                color: Theme.onSurface
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: root.subtitle
                textFormat: Text.PlainText
                font: Theme.bodySmall
                color: Theme.mutedText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }

        InboxEntryTrailing {
            entryIndex: root.entryIndex
            fileName: root.fileName
            selecting: root.selecting
            selected: root.selected
        }
    }
}
