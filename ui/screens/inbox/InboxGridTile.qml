import QtQuick
import Parcelo.Shell
import Parcelo.Screens

// One received file as a card of the grid: preview, name and size, the menu or selection
// mark in the top end corner and the unread dot in the top start corner.
InboxEntryDragItem {
    id: root

    property string fileName
    property string filePath
    property int fileType: 6
    property string sizeText
    property bool unread: false
    property bool selected: false
    property bool selecting: false
    property bool filePreviews: true

    onTapped: Inbox.onEntryTap(entryIndex)
    onLongPressed: Inbox.onEntryLongPress(entryIndex)
    onPooled: trailing.closeMenu()

    Accessible.role: Accessible.ListItem
    Accessible.name: root.fileName
    Accessible.description: root.sizeText
    Accessible.selectable: root.selecting
    Accessible.selected: root.selected
    Accessible.onPressAction: Inbox.onEntryTap(entryIndex)

    // The file's preview card: size, preview or extension, name.
    FileCard {
        id: card
        objectName: "card"
        anchors.fill: parent
        anchors.margins: Theme.spacingXSmall
        radius: Theme.radiusCard
        name: root.fileName
        path: root.filePath
        fileType: root.fileType
        sizeText: root.sizeText
        showPreview: root.filePreviews
        background: root.selected ? Theme.primary : Theme.surfaceElevated
        textColor: root.selected ? Theme.onPrimary : Theme.onSurface
        accentColor: root.selected ? Theme.onPrimary : Theme.primary
        Accessible.ignored: true
    }

    UnreadDot {
        objectName: "unreadDot"
        unread: root.unread
        onPrimary: root.selected
        x: Texts.rtl ? parent.width - width - 18 : 18
        y: 18
    }

    InboxEntryTrailing {
        id: trailing
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.spacingXXSmall
        entryIndex: root.entryIndex
        fileName: root.fileName
        selecting: root.selecting
        selected: root.selected
        markColor: root.selected ? Theme.onPrimary : Theme.primary
        tabStop: root.tabStop
    }
}
