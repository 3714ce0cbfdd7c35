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
    readonly property bool selecting: Inbox.selecting
    readonly property bool receiving: Inbox.receiving
    readonly property Flickable view: gridView ? grid : list
    // The list aligns to the centred content column on a roomy page.
    readonly property real columnLeft: roomy && !gridView ? insets.left : 0
    readonly property real columnWidth: roomy && !gridView ? insets.contentWidth : width

    Accessible.role: Accessible.Pane
    Accessible.name: Texts.tr.text("inbox.title")

    // The header and the transfer card sit above the first entry and scroll with the
    // entries. When they grow (the card appears, chips take a second line) or entries come
    // in on top, the views keep their first entry in place, which would move the header out
    // of view above: while the user has not scrolled away from the top, it stays shown. A
    // transfer that starts brings the top into view, as does opening the page.
    property bool showingTop: true
    function showTop(): void {
        showingTop = true
        keepTop(view)
    }
    onReceivingChanged: if (receiving) showTop()
    onGridViewChanged: Qt.callLater(showTop)
    Component.onCompleted: Qt.callLater(showTop)

    // The user scrolled (dragging, flicking, the wheel or the scroll bar): the top is shown
    // when it is where the scroll ended.
    function userScrolled(v: Flickable): void {
        showingTop = v.contentY <= v.originY + 0.5
    }
    // The view moved its content or its origin by itself.
    function keepTop(v: Flickable): void {
        // The view shown (not `visible`, which a dialog over the page also turns off).
        if (v === (root.gridView ? grid : list) && showingTop && !v.moving && !v.ScrollBar.vertical.pressed
            && v.contentY !== v.originY)
            v.contentY = v.originY
    }
    // An entry reached with the keyboard is scrolled into view.
    function revealEntry(index: int): void {
        showingTop = false
        view.positionViewAtIndex(index, ItemView.Contain)
        showingTop = view.contentY <= view.originY + 0.5
    }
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
            }
        }
    }

    ListView {
        id: list
        objectName: "inboxList"
        onContentYChanged: root.keepTop(list)
        onOriginYChanged: root.keepTop(list)
        onMovementEnded: root.userScrolled(list)
        anchors.fill: parent
        visible: !root.gridView
        model: root.gridView ? null : Inbox.entries
        header: headerComponent
        spacing: 1
        cacheBuffer: 400
        // Rows that leave the view are kept and given to the rows that come in: files
        // arriving on top would otherwise make a screenful of rows anew many times a second.
        reuseItems: true
        // No current item: its (invisible) highlight would glide after the first entry as
        // files come in on top, and ask for frame after frame meanwhile. Entries take the
        // keyboard focus themselves.
        currentIndex: -1
        highlightFollowsCurrentItem: false
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        footer: Item { width: 1; height: root.selecting ? 88 : 16 }
        ScrollBar.vertical: ScrollBar {
            onPressedChanged: pressed ? root.showingTop = false : root.userScrolled(list)
        }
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
            filePreviews: Inbox.filePreviews
            onActiveFocusChanged: if (activeFocus) root.revealEntry(index)
            // A row kept for reuse is only left undrawn by the view: hidden, so that
            // screen readers and Tab do not find it either.
            ListView.onPooled: visible = false
            ListView.onReused: visible = true
        }
    }

    GridView {
        id: grid
        objectName: "inboxGrid"
        onContentYChanged: root.keepTop(grid)
        onOriginYChanged: root.keepTop(grid)
        onMovementEnded: root.userScrolled(grid)
        anchors.fill: parent
        visible: root.gridView
        model: root.gridView ? Inbox.entries : null
        header: headerComponent
        leftMargin: 10
        rightMargin: 10
        readonly property int columns: Inbox.gridColumns(root.width)
        cellWidth: Math.floor((width - 20) / columns)
        cellHeight: cellWidth
        cacheBuffer: 400
        reuseItems: true
        currentIndex: -1
        highlightFollowsCurrentItem: false
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        footer: Item { width: 1; height: root.selecting ? 88 : 16 }
        ScrollBar.vertical: ScrollBar {
            onPressedChanged: pressed ? root.showingTop = false : root.userScrolled(grid)
        }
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
            filePreviews: Inbox.filePreviews
            onActiveFocusChanged: if (activeFocus) root.revealEntry(index)
            GridView.onPooled: visible = false
            GridView.onReused: visible = true
        }
    }

    // Nothing to show: the empty state below the header.
    Column {
        visible: Inbox.visibleCount === 0
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 40
        spacing: 10
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: Icons.inbox
            size: Theme.iconSizeHero
            color: Theme.mutedText
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Texts.tr.text("inbox.emptyText")
            font: Theme.bodyLarge
            // Only the icon is muted: the sentence keeps a readable secondary colour.
            color: Theme.onSurfaceVariant
        }
    }

    // A software renderer (llvmpipe) compiles the pipeline of each kind of drawing the first
    // time a frame uses it, which made the first frames of an incoming transfer two to four
    // times as long as the others. The busy transfer card is therefore drawn once, outside
    // the window, a moment after the page is first shown, while nothing else happens.
    Timer {
        interval: 1000
        running: root.visible && !rehearsal.done
        onTriggered: rehearsal.active = !root.receiving
    }
    Loader {
        id: rehearsal
        property bool done: false
        property int framesLeft: 2
        active: false
        onActiveChanged: if (!active) done = true
        sourceComponent: DeviceTransferTile {
            x: -100000
            width: root.columnWidth
            name: "\u2026"
            paired: true
            progress: ({ fileCount: 2, doneCount: 1, sendingCount: 1, totalBytes: 2,
                         transferredBytes: 1, confirmedBytes: 1, direction: "receive" })
            Accessible.ignored: true
            activeFocusOnTab: false
        }
        Connections {
            target: rehearsal.active ? root.Window.window : null
            function onFrameSwapped(): void {
                if (--rehearsal.framesLeft <= 0)
                    rehearsal.active = false
            }
        }
    }

    InboxSelectionBar {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacingLarge
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(500, root.width - 32)
        shown: root.selecting
        // Kept while the bar hides.
        property int lastCount: 0
        property int lastVisible: 0
        count: root.selecting ? Inbox.selectedCount : lastCount
        visibleCount: root.selecting ? Inbox.visibleCount : lastVisible
        onCountChanged: if (root.selecting) lastCount = Inbox.selectedCount
        onVisibleCountChanged: if (root.selecting) lastVisible = Inbox.visibleCount
    }
}
