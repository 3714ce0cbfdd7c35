import QtQuick
import Parcelo.Shell
import Parcelo.Screens

// One received file as a list row: thumbnail, name, subtitle, menu or selection mark, and
// the unread dot at the leading edge. Plain items and anchors: a long list makes many.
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

    implicitHeight: Math.max(64, title.implicitHeight + sub.implicitHeight + 18)
    onTapped: Inbox.onEntryTap(entryIndex)
    onLongPressed: Inbox.onEntryLongPress(entryIndex)
    onPooled: trailing.closeMenu()

    Accessible.role: Accessible.ListItem
    Accessible.name: root.fileName
    Accessible.description: root.subtitle
    Accessible.selectable: root.selecting
    Accessible.selected: root.selected
    Accessible.onPressAction: Inbox.onEntryTap(entryIndex)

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

    FileThumbnail {
        id: thumb
        size: 40
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacingLarge
        anchors.verticalCenter: parent.verticalCenter
        path: root.filePath
        fileType: root.fileType
        showPreview: root.filePreviews
    }

    Column {
        anchors.left: thumb.right
        anchors.leftMargin: Theme.spacingLarge
        anchors.right: trailing.left
        anchors.rightMargin: Theme.spacingXSmall
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacingXXSmall
        Text {
            id: title
            width: parent.width
            text: root.fileName
            textFormat: Text.PlainText
            // A peer text of stacked accents stays inside its own box.
            clip: Texts.needsClip(text)
            font: Theme.bodyLarge
            color: Theme.onSurface
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            Accessible.ignored: true
        }
        Text {
            id: sub
            width: parent.width
            text: root.subtitle
            textFormat: Text.PlainText
            clip: Texts.needsClip(text)
            font: Theme.bodySmall
            color: Theme.mutedText
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            Accessible.ignored: true
        }
    }

    InboxEntryTrailing {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacingXSmall
        anchors.verticalCenter: parent.verticalCenter
        entryIndex: root.entryIndex
        fileName: root.fileName
        selecting: root.selecting
        selected: root.selected
        tabStop: root.tabStop
    }
}
