import QtQuick
import QtQuick.Controls
import Parcelo.Shell

// The keyboard focus indicator of the whole window, so that every control of every screen
// shows where the focus is: a 3 px ring in the secondary colour (Material's focus
// indicator; at least 3:1 against every surface of both themes), 2 px outside the focused
// control and following its shape. It shows while the user works with the keyboard (from a
// key press to the next pointer press) or the control itself says the focus came from the
// keyboard, only on controls that take the focus by Tab, and never beyond a view that
// clips the control (a scrolled list, a dialog's content). A control whose visible shape is
// smaller than its area (a pill inside a row) names that shape as its `focusFrame` item.
Item {
    id: root

    required property Window window

    readonly property Item target: window ? window.activeFocusItem : null
    readonly property bool shown: target !== null && takesTabFocus(target)
                                  && (Navigator.keyboardNavigation || target.visualFocus === true)

    readonly property real gap: 2
    readonly property real thickness: 3

    function takesTabFocus(item: Item): bool {
        if (item.activeFocusOnTab)
            return true
        return item.focusPolicy !== undefined && (item.focusPolicy & Qt.TabFocus) !== 0
    }

    function cornerRadius(item: Item): real {
        const background = item.background
        if (background && background.radius !== undefined)
            return background.radius
        return item.radius !== undefined ? item.radius : 4
    }

    function place(): void {
        const item = target && target.focusFrame ? target.focusFrame : target
        if (!shown || !item || !item.visible || item.width <= 0 || item.height <= 0) {
            ring.visible = false
            return
        }
        const r = item.mapToItem(root, 0, 0, item.width, item.height)
        const grow = gap + thickness
        let x1 = r.x - grow, y1 = r.y - grow
        let x2 = r.x + r.width + grow, y2 = r.y + r.height + grow
        for (let p = item.parent; p && p !== root.parent; p = p.parent) {
            if (!p.visible) {
                ring.visible = false
                return
            }
            if (p.clip) {
                const c = p.mapToItem(root, 0, 0, p.width, p.height)
                x1 = Math.max(x1, c.x)
                y1 = Math.max(y1, c.y)
                x2 = Math.min(x2, c.x + c.width)
                y2 = Math.min(y2, c.y + c.height)
            }
        }
        x1 = Math.max(x1, 0)
        y1 = Math.max(y1, 0)
        x2 = Math.min(x2, root.width)
        y2 = Math.min(y2, root.height)
        if (x2 - x1 < 2 * thickness + 2 || y2 - y1 < 2 * thickness + 2) {
            ring.visible = false
            return
        }
        ring.x = x1
        ring.y = y1
        ring.width = x2 - x1
        ring.height = y2 - y1
        ring.radius = Math.min(cornerRadius(item) + grow, ring.width / 2, ring.height / 2)
        ring.visible = true
    }

    parent: window ? window.Overlay.overlay : null
    anchors.fill: parent
    // Above every dialog, sheet and page.
    z: 1000000
    Accessible.ignored: true

    // The ring only draws: pointer and wheel pass through it. Over a modal page or dialog
    // the overlay gives a wheel turn only to the topmost item under the pointer, and eats
    // it when that item lies outside the page, so this layer must never be that item.
    containmentMask: passThrough

    QtObject {
        id: passThrough
        function contains(point: point): bool {
            return false
        }
    }

    Rectangle {
        id: ring
        objectName: "focusRing"
        containmentMask: passThrough
        visible: false
        color: "transparent"
        border.width: root.thickness
        border.color: Theme.secondary
    }

    onTargetChanged: place()
    onShownChanged: place()

    // The control may move without the focus moving (a list scrolls, a dialog opens with an
    // animation): the ring follows on every frame.
    Connections {
        target: root.window
        function onAfterAnimating(): void {
            root.place()
        }
    }
}
