import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens

// The Inbox tab: received files newest first as list rows or grid cards, sender chips,
// the incoming transfer, and selection mode with its floating bar.
Item {
    id: root

    property bool asTab: true
    readonly property bool gridView: Home.gridView
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property var insets: PageLayout.insets(width, asTab, Texts.rtl)
    readonly property bool roomy: !PageLayout.isCompact(windowWidth) || insets.contentWidth >= 500
    readonly property bool selecting: InboxModel.selecting
    // The list aligns to the centred content column on a roomy page.
    readonly property real columnLeft: roomy && !gridView ? insets.left : 0
    readonly property real columnWidth: roomy && !gridView ? insets.contentWidth : width

    Accessible.role: Accessible.Pane
    Accessible.name: Texts.tr.text("inbox.title")

    Component {
        id: headerComponent
        Column {
            width: ListView.view ? ListView.view.width : GridView.view.width
            spacing: 0
            InboxHeader {
                x: root.gridView ? 10 : root.columnLeft
                width: root.gridView ? parent.width - 20 : root.columnWidth
            }
            InboxTransferCard {
                x: (root.gridView ? 10 : root.columnLeft)
                width: root.gridView ? parent.width - 20 : root.columnWidth
                transfer: InboxModel.transfer
            }
        }
    }

    ListView {
        id: list
        anchors.fill: parent
        visible: !root.gridView
        model: root.gridView ? null : InboxModel
        header: headerComponent
        spacing: 1
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds
        footer: Item { width: 1; height: root.selecting ? 88 : 16 }
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: Texts.tr.text("inbox.title")

        delegate: InboxListTile {
            required property int index
            required property var model
            fileName: model.fileName
            filePath: model.filePath
            fileType: model.fileType
            subtitle: model.subtitle
            unread: model.unread
            selected: model.selected
            x: root.columnLeft
            width: root.columnWidth
            entryIndex: index
            roomy: root.roomy
            selecting: root.selecting
            filePreviews: InboxModel.filePreviews
        }
    }

    GridView {
        id: grid
        anchors.fill: parent
        visible: root.gridView
        model: root.gridView ? InboxModel : null
        header: headerComponent
        leftMargin: 10
        rightMargin: 10
        readonly property int columns: InboxModel.gridColumns(root.width)
        cellWidth: Math.floor((width - 20) / columns)
        cellHeight: cellWidth
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds
        footer: Item { width: 1; height: root.selecting ? 88 : 16 }
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: Texts.tr.text("inbox.title")

        delegate: InboxGridTile {
            required property int index
            required property var model
            fileName: model.fileName
            filePath: model.filePath
            fileType: model.fileType
            sizeText: model.sizeText
            unread: model.unread
            selected: model.selected
            width: grid.cellWidth
            height: grid.cellHeight
            entryIndex: index
            selecting: root.selecting
            filePreviews: InboxModel.filePreviews
        }
    }

    // Nothing to show: the empty state below the header.
    Column {
        visible: InboxModel.visibleCount === 0
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 40
        spacing: 10
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: Icons.inbox
            size: 128
            color: Theme.mutedText
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Texts.tr.text("inbox.emptyText")
            font: Theme.bodyLarge
            color: Theme.mutedText
        }
    }

    InboxSelectionBar {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(500, root.width - 32)
        shown: root.selecting
        // Kept while the bar hides.
        property int lastCount: 0
        property int lastVisible: 0
        count: root.selecting ? InboxModel.selectedCount : lastCount
        visibleCount: root.selecting ? InboxModel.visibleCount : lastVisible
        onCountChanged: if (root.selecting) lastCount = InboxModel.selectedCount
        onVisibleCountChanged: if (root.selecting) lastVisible = InboxModel.visibleCount
    }
}
