import QtQuick
import QtQuick.Controls
import Parcelo.Shell

// The custom colour picker: a hue ring (216 px across, 16 px wide) around a saturation and
// brightness square with 4 px corners and a border. `picked(color)` reports each change;
// the shown colour follows `color` unless the user is dragging.
Item {
    id: root

    property color color: "#2E9AA5"
    signal picked(color color)

    // The picker's own hue, saturation and value, kept while dragging (a grey has no hue).
    property real hue: 0
    property real saturation: 0
    property real value: 1
    property bool dragging: false

    readonly property real ring: 16
    readonly property real square: Math.floor((width / 2 - ring - 8) * Math.SQRT2)

    function takeColor(): void {
        if (dragging)
            return
        if (root.color.hsvSaturation > 0 && root.color.hsvHue >= 0)
            hue = root.color.hsvHue
        saturation = root.color.hsvSaturation
        value = root.color.hsvValue
    }

    function emitPick(): void {
        root.picked(Qt.hsva(hue, saturation, value, 1))
    }

    implicitWidth: 216
    implicitHeight: 216
    onColorChanged: takeColor()
    Component.onCompleted: takeColor()

    Canvas {
        id: ringCanvas
        anchors.fill: parent
        renderStrategy: Canvas.Cooperative
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const cx = width / 2, cy = height / 2
            const outer = Math.min(width, height) / 2
            const inner = outer - root.ring
            const steps = 180
            for (let i = 0; i < steps; ++i) {
                const a0 = (i / steps) * 2 * Math.PI - Math.PI / 2
                const a1 = ((i + 1.5) / steps) * 2 * Math.PI - Math.PI / 2
                ctx.beginPath()
                ctx.arc(cx, cy, outer, a0, a1, false)
                ctx.arc(cx, cy, inner, a1, a0, true)
                ctx.closePath()
                ctx.fillStyle = Qt.hsva(i / steps, 1, 1, 1)
                ctx.fill()
            }
        }
    }

    // The hue marker on the ring.
    Rectangle {
        readonly property real angle: root.hue * 2 * Math.PI - Math.PI / 2
        readonly property real radiusMid: root.width / 2 - root.ring / 2
        width: root.ring + 4
        height: width
        radius: width / 2
        x: root.width / 2 + Math.cos(angle) * radiusMid - width / 2
        y: root.height / 2 + Math.sin(angle) * radiusMid - height / 2
        color: Qt.hsva(root.hue, 1, 1, 1)
        border.width: 2
        border.color: "white"
    }

    MouseArea {
        id: ringArea
        anchors.fill: parent
        property bool onRing: false
        function hueAt(mx: real, my: real): real {
            let a = Math.atan2(my - height / 2, mx - width / 2) + Math.PI / 2
            if (a < 0)
                a += 2 * Math.PI
            return a / (2 * Math.PI)
        }
        onPressed: mouse => {
            const d = Math.hypot(mouse.x - width / 2, mouse.y - height / 2)
            onRing = d >= width / 2 - root.ring - 6 && d <= width / 2 + 2
            mouse.accepted = onRing
            if (onRing) {
                root.dragging = true
                root.hue = hueAt(mouse.x, mouse.y)
                if (root.saturation === 0)
                    root.saturation = 1
                throttle.restart()
            }
        }
        onPositionChanged: mouse => {
            if (!onRing)
                return
            root.hue = hueAt(mouse.x, mouse.y)
            if (!throttle.running)
                throttle.start()
        }
        onReleased: {
            throttle.stop()
            root.emitPick()
            root.dragging = false
        }
    }

    // Saturation (across) and brightness (down) of the current hue.
    Rectangle {
        id: plane
        anchors.centerIn: parent
        width: root.square
        height: root.square
        radius: Theme.radiusSmall
        color: Qt.hsva(root.hue, 1, 1, 1)
        Accessible.role: Accessible.Slider
        Accessible.name: Texts.tr.text("colorPicker.custom")
        activeFocusOnTab: true

        Rectangle {
            anchors.fill: parent
            radius: Theme.radiusSmall
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "white" }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.radiusSmall
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: "black" }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.radiusSmall
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)
        }
        Rectangle {
            width: 14
            height: 14
            radius: 7
            x: root.saturation * plane.width - width / 2
            y: (1 - root.value) * plane.height - height / 2
            color: Qt.hsva(root.hue, root.saturation, root.value, 1)
            border.width: 2
            border.color: root.value > 0.6 && root.saturation < 0.4 ? "black" : "white"
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: 6
            color: "transparent"
            border.width: 2
            border.color: Theme.primary
            visible: plane.activeFocus
        }
        MouseArea {
            anchors.fill: parent
            function take(mouse: MouseEvent): void {
                root.saturation = Math.max(0, Math.min(1, mouse.x / width))
                root.value = Math.max(0, Math.min(1, 1 - mouse.y / height))
            }
            onPressed: mouse => {
                plane.forceActiveFocus()
                root.dragging = true
                take(mouse)
                throttle.restart()
            }
            onPositionChanged: mouse => {
                take(mouse)
                if (!throttle.running)
                    throttle.start()
            }
            onReleased: {
                throttle.stop()
                root.emitPick()
                root.dragging = false
            }
        }
        Keys.onPressed: event => {
            const step = 0.02
            if (event.key === Qt.Key_Left)
                root.saturation = Math.max(0, root.saturation - step)
            else if (event.key === Qt.Key_Right)
                root.saturation = Math.min(1, root.saturation + step)
            else if (event.key === Qt.Key_Up)
                root.value = Math.min(1, root.value + step)
            else if (event.key === Qt.Key_Down)
                root.value = Math.max(0, root.value - step)
            else if (event.key === Qt.Key_PageUp)
                root.hue = (root.hue + 0.01) % 1
            else if (event.key === Qt.Key_PageDown)
                root.hue = (root.hue + 0.99) % 1
            else
                return
            event.accepted = true
            root.emitPick()
        }
    }

    // While dragging, the colour is stored a few times a second, and once more on release.
    Timer {
        id: throttle
        interval: 120
        onTriggered: root.emitPick()
    }
}
