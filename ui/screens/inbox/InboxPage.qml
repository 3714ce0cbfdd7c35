import QtQuick
import QtQuick.Controls
import QtQml.Models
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
    Component.onCompleted: {
        Qt.callLater(showTop)
        // The page places the keyboard itself when its entry goes (see restoreFocus).
        FocusKeeper.leaveToRegion(root)
    }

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
    // An entry reached with the keyboard is scrolled into view, clear of the selection bar.
    function revealEntry(index: int): void {
        showingTop = false
        view.positionViewAtIndex(index, ItemView.Contain)
        const item = view.itemAtIndex(index)
        const reserve = root.selecting ? 88 : 0
        if (item && reserve > 0) {
            const over = item.mapToItem(view, 0, item.height).y - (view.height - reserve)
            const last = view.originY + view.contentHeight - view.height
            if (over > 0)
                view.contentY = Math.max(view.originY, Math.min(last, view.contentY + over))
        }
        showingTop = view.contentY <= view.originY + 0.5
    }

    // The keyboard in the entries. Tab stops at one entry (the one the keyboard was last on,
    // else the first) and then at its button, so that a long Inbox is passed with a few
    // keys; the arrow keys move between entries as they lie on screen, Home and End to the
    // first and last, Page Up and Page Down by a screenful.
    property int keyEntry: 0
    readonly property int tabEntry: Math.max(0, Math.min(keyEntry, Inbox.visibleCount - 1))

    function entryOf(item: Item): Item {
        for (let p = item; p && p !== root; p = p.parent) {
            if (p.inboxEntry === true)
                return p
        }
        return null
    }
    function focusEntry(index: int, reason: int): void {
        if (index < 0 || index >= Inbox.visibleCount)
            return
        revealEntry(index)
        const item = view.itemAtIndex(index)
        if (item)
            item.forceActiveFocus(reason)
        keyEntry = index
    }
    function moveFrom(index: int, key: int): void {
        const count = Inbox.visibleCount
        const columns = gridView ? grid.columns : 1
        const rowHeight = gridView ? grid.cellHeight : 65
        const page = columns * Math.max(1, Math.floor(view.height / rowHeight) - 1)
        const forward = gridView && grid.effectiveLayoutDirection === Qt.RightToLeft ? -1 : 1
        let target = -1
        switch (key) {
        case Qt.Key_Up: target = index - columns; break
        case Qt.Key_Down: target = index + columns; break
        case Qt.Key_Left: target = gridView ? index - forward : -1; break
        case Qt.Key_Right: target = gridView ? index + forward : -1; break
        case Qt.Key_Home: target = 0; break
        case Qt.Key_End: target = count - 1; break
        case Qt.Key_PageUp: target = Math.max(0, index - page); break
        case Qt.Key_PageDown: target = Math.min(count - 1, index + page); break
        }
        if (target >= 0 && target < count && target !== index)
            focusEntry(target, Qt.TabFocusReason)
    }

    // Where the keyboard goes when the control it was on went away (its entry was deleted,
    // selection mode hid the "Select" button or the selection bar, a menu or dialog opened
    // from the page closed and Qt gave the focus to the window): back to that control while
    // it can still take it, else to the entry that took the place of the one it was on,
    // else to the first control of the page. Never while something else holds the focus.
    property bool hadFocus: false // the focus was in the page, or in what it opened
    property Item lastFocus: null
    // The focus waits on the view because its entry was scrolled far out of view (the
    // wheel, the scroll bar): it stays there, the arrow keys bring it back.
    property bool parked: false
    function inside(item: Item, ancestor: Item): bool {
        for (let p = item; p; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }
    function takesKeys(item: Item): bool {
        const tabStop = item.activeFocusOnTab
                        || (item.focusPolicy !== undefined && (item.focusPolicy & Qt.TabFocus) !== 0)
        return item.visible && item.enabled && tabStop
    }
    function focusIsLost(): bool {
        const item = root.Window.activeFocusItem
        if (!item)
            return true
        if (item === list || item === grid)
            return !parked
        if (inside(root, item))
            return true // a scope that holds the page holds the focus itself
        return inside(item, root) && !takesKeys(item)
    }
    function restoreFocus(): void {
        if (!root.visible || !root.Window.window || !hadFocus || !focusIsLost())
            return
        // Not as if by Tab: after a click, no focus ring comes up.
        view.forceLayout()
        if (lastFocus && takesKeys(lastFocus) && inside(lastFocus, root))
            lastFocus.forceActiveFocus(Qt.OtherFocusReason)
        else if (Inbox.visibleCount > 0)
            focusEntry(tabEntry, Qt.OtherFocusReason)
        else if (view.headerItem)
            view.headerItem.focusFirst()
    }
    onSelectingChanged: Qt.callLater(restoreFocus)
    property Item previousFocus: null
    property bool releasing: false
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged(): void {
            const item = root.Window.activeFocusItem
            const previous = root.previousFocus
            root.previousFocus = item
            if (item && root.inside(item, root) && root.takesKeys(item)) {
                root.hadFocus = true
                root.parked = false
                root.lastFocus = item
                const entry = root.entryOf(item)
                if (entry && entry.parent === root.view.contentItem)
                    root.keyEntry = entry.entryIndex
            } else if ((item === list || item === grid) && !root.releasing
                       && previous && root.entryOf(previous)) {
                root.parked = true // the view took back an entry scrolled far away
            } else if (root.focusIsLost()) {
                // A menu or dialog of the page closed, or another window gave the focus back.
                if (!previous || root.inside(previous, root.Overlay.overlay))
                    Qt.callLater(root.restoreFocus)
            } else if (item && !root.inside(item, root.Overlay.overlay)) {
                // The user went elsewhere (from menus and dialogs the focus comes back).
                root.hadFocus = false
                root.lastFocus = null
            }
        }
    }

    // The entry Tab stops at follows its entry as entries come and go above it; when it
    // goes itself, the one that takes its place follows.
    Connections {
        target: Inbox.entries
        function onRowsInserted(parent, first: int, last: int): void {
            if (Inbox.visibleCount === last - first + 1)
                root.keyEntry = 0
            else if (root.keyEntry >= first)
                root.keyEntry += last - first + 1
        }
        function onRowsRemoved(parent, first: int, last: int): void {
            if (root.keyEntry > last)
                root.keyEntry -= last - first + 1
            else if (root.keyEntry >= first)
                root.keyEntry = first
        }
        function onModelReset(): void {
            root.keyEntry = 0
        }
    }

    // Views keep the rows they no longer show for reuse; such a row is hidden, so that
    // screen readers and Tab do not find it, and the menu it may have open closes. (The
    // views' own attached signals for this are not told to a grid's cards: the models
    // tell.) When the row held the keyboard and its entry was removed, the keyboard goes on
    // to the entry that took its place; when it was only scrolled away, the keyboard waits
    // on the view.
    function entryPooled(index: int, item: Item): void {
        if (lastFocus && inside(lastFocus, item))
            lastFocus = null
        // The view keeps the focus itself, so that the row does not take it back when it
        // is shown for another entry.
        const focused = root.Window.activeFocusItem
        if (inside(focused, item)) {
            releasing = true
            focused.focus = false
            releasing = false
            parked = index >= 0
        }
        item.visible = false
        item.pooled()
        if (index < 0)
            Qt.callLater(restoreFocus)
    }
    Connections {
        target: listEntries
        function onItemPooled(index: int, object: QtObject): void { root.entryPooled(index, object) }
        function onItemReused(index: int, object: QtObject): void { object.visible = true }
    }
    Connections {
        target: gridEntries
        function onItemPooled(index: int, object: QtObject): void { root.entryPooled(index, object) }
        function onItemReused(index: int, object: QtObject): void { object.visible = true }
    }
    // The view itself holds the keyboard (its entry scrolled far away): the keys that move
    // between entries go back to the entry Tab stops at.
    function viewKey(event: KeyEvent): void {
        if (root.Window.activeFocusItem !== view || Inbox.visibleCount === 0)
            return
        switch (event.key) {
        case Qt.Key_Up:
        case Qt.Key_Down:
        case Qt.Key_Left:
        case Qt.Key_Right:
        case Qt.Key_Home:
        case Qt.Key_End:
        case Qt.Key_PageUp:
        case Qt.Key_PageDown:
            event.accepted = true
            focusEntry(tabEntry, Qt.TabFocusReason)
            break
        }
    }
    Component {
        id: headerComponent
        Column {
            width: ListView.view ? ListView.view.width : GridView.view.width
            spacing: 0
            function focusFirst(): void {
                header.focusFirst()
            }
            InboxHeader {
                id: header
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
        // The view that is not shown has no model. (Its delegate model keeps following the
        // entries: given a model anew, Qt 6.4 hands out rows kept for reuse with the data
        // of their old entries.)
        model: root.gridView ? null : listEntries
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
        Keys.onPressed: event => root.viewKey(event)
    }
    DelegateModel {
        id: listEntries
        model: Inbox.entries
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
            tabStop: index === root.tabEntry
            roomy: root.roomy
            selecting: root.selecting
            filePreviews: Inbox.filePreviews
            onActiveFocusChanged: if (activeFocus) root.revealEntry(index)
            onNavigate: key => root.moveFrom(index, key)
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
        model: root.gridView ? gridEntries : null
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
        Keys.onPressed: event => root.viewKey(event)
    }
    DelegateModel {
        id: gridEntries
        model: Inbox.entries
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
            tabStop: index === root.tabEntry
            selecting: root.selecting
            filePreviews: Inbox.filePreviews
            onActiveFocusChanged: if (activeFocus) root.revealEntry(index)
            onNavigate: key => root.moveFrom(index, key)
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
