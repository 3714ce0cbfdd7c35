import QtQuick
import QtQuick.Controls
import Parcelo.Shell

// A vertical list whose rows the user reorders by dragging their ReorderHandle (or with
// Ctrl+Up/Down on it). The list shows the move at once, then tells `reordered(from, to)`
// with both final positions; a change of `model` shows the model's order again.
// Rows are `delegate` instances; each places a ReorderHandle { list: <this list>;
// index: <its row> }. The keyboard focus stays with its row when the rows are made anew
// (the source's order after a move, an edit, a removal): on the same control of the row
// whose `rowKey` is the same, else on the row now at the removed one's place.
ListView {
    id: root

    property alias sourceModel: reorderModel.sourceModel
    property Component rowDelegate
    // The insertion slot under a drag (0..count), or -1.
    property int dropSlot: -1
    property int draggedIndex: -1

    signal reordered(int from, int to)

    function moveItem(from: int, to: int): void {
        if (!reorderModel.moveItem(from, to))
            return
        if (focusPlace && focusPlace.index === from)
            focusPlace.index = to
        root.reordered(from, to)
    }

    function beginDrag(index: int): void {
        draggedIndex = index
        dropSlot = index
    }

    function updateDrag(index: int, sceneY: real): void {
        const local = root.contentItem.mapFromItem(null, 0, sceneY).y
        const row = root.indexAt(0, local)
        if (row < 0) {
            dropSlot = local < 0 ? 0 : root.count
            return
        }
        const item = root.itemAtIndex(row)
        dropSlot = local - item.y > item.height / 2 ? row + 1 : row
    }

    // Where the keyboard focus was in the list last: the row's key and index and which of
    // its controls held it; null once the focus went to a control outside the list. A
    // dialog opened from a row keeps it, so that the focus comes back to the row.
    property var focusPlace: null

    function rowOf(item: Item): Item {
        for (let p = item; p; p = p.parent) {
            if (p.parent === root.contentItem)
                return p
        }
        return null
    }

    // The row's controls in Tab order, the row itself first when it is one.
    function controlsOf(row: Item): var {
        const controls = FocusKeeper.isControl(row) ? [row] : []
        for (let c = row.nextItemInFocusChain(true); c && controls.indexOf(c) < 0 && rowOf(c) === row;
             c = c.nextItemInFocusChain(true))
            controls.push(c)
        return controls
    }

    function noteFocus(): void {
        const item = root.Window.activeFocusItem
        // Until the new rows have it back, the focus passes through rows the view picks.
        if (!item || focusRestorePending)
            return
        const row = rowOf(item)
        if (row && row.visible) {
            focusPlace = { key: row.rowKey, index: row.index,
                           part: Math.max(0, controlsOf(row).indexOf(item)) }
        } else if (FocusKeeper.isControl(item) && !FocusKeeper.inPopup(item)) {
            focusPlace = null
        }
    }

    function restoreFocus(): void {
        const place = focusPlace
        if (!place)
            return
        let row = null
        let part = place.part
        for (let i = 0; i < root.count && place.key !== undefined; ++i) {
            const item = root.itemAtIndex(i)
            if (item && item.rowKey === place.key) {
                row = item
                break
            }
        }
        if (!row) {
            row = root.count > 0 ? root.itemAtIndex(Math.min(place.index, root.count - 1)) : null
            part = 0
        }
        if (!row) {
            // Nothing left: the page's first control takes it.
            focusPlace = null
            return
        }
        root.positionViewAtIndex(row.index, ListView.Contain)
        const controls = controlsOf(row)
        if (controls.length > 0)
            FocusKeeper.place(controls[Math.min(part, controls.length - 1)])
    }

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged(): void {
            root.noteFocus()
        }
    }
    // The view makes its new rows when it lays itself out for the next frame.
    property bool focusRestorePending: false
    Connections {
        target: reorderModel
        function onModelReset(): void {
            root.focusRestorePending = root.focusPlace !== null
        }
    }
    Connections {
        target: root.Window.window
        enabled: root.focusRestorePending
        function onAfterAnimating(): void {
            root.focusRestorePending = false
            root.restoreFocus()
        }
    }

    function endDrag(): void {
        const from = draggedIndex
        const slot = dropSlot
        draggedIndex = -1
        dropSlot = -1
        if (from >= 0 && slot >= 0)
            moveItem(from, Formats.adjustedDropIndex(from, slot))
    }

    model: ReorderableListModel {
        id: reorderModel
    }
    delegate: rowDelegate
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    moveDisplaced: Transition {
        NumberAnimation {
            properties: "y"
            duration: 150
            easing.type: Easing.OutCubic
        }
    }

    // Where a dragged row would land.
    Rectangle {
        visible: root.dropSlot >= 0 && root.draggedIndex >= 0
        parent: root.contentItem
        z: 10
        width: root.width
        height: 2
        color: Theme.primary
        y: {
            if (root.dropSlot < 0 || root.count === 0)
                return 0
            const item = root.itemAtIndex(Math.min(root.dropSlot, root.count - 1))
            if (!item)
                return 0
            return root.dropSlot >= root.count ? item.y + item.height - 1 : item.y - 1
        }
    }
}
