import QtQuick
import QtQuick.Controls
import Parcelo.Shell

// A vertical list whose rows the user reorders by dragging their ReorderHandle (or with
// Ctrl+Up/Down on it). The list shows the move at once, then tells `reordered(from, to)`
// with both final positions; a change of `model` shows the model's order again.
// Rows are `delegate` instances; each places a ReorderHandle { list: <this list>;
// index: <its row> }.
ListView {
    id: root

    property alias sourceModel: reorderModel.sourceModel
    property Component rowDelegate
    // The insertion slot under a drag (0..count), or -1.
    property int dropSlot: -1
    property int draggedIndex: -1

    signal reordered(int from, int to)

    function moveItem(from: int, to: int): void {
        if (reorderModel.moveItem(from, to))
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
