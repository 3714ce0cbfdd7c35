import QtQuick
import Parcelo.Shell

// A grey sample of a device row, shown while no device is listed or a scan runs; it
// shimmers during a scan. Takes no taps.
Item {
    id: root

    property bool scanning: false

    readonly property color blockColor: Qt.rgba(Theme.onSurfaceVariant.r, Theme.onSurfaceVariant.g,
                                                Theme.onSurfaceVariant.b, 0.07)

    implicitHeight: card.implicitHeight + 10
    Accessible.ignored: true

    Item {
        id: clipper
        x: 16
        width: root.width - 32
        height: card.implicitHeight
        clip: true
        layer.enabled: true
        layer.smooth: true

        DeviceCard {
            id: card
            anchors.fill: parent
            tappable: false
            glyph: 0xe30a // computer
            iconColor: root.blockColor
            color: Qt.rgba(Theme.surfaceContainerHighest.r, Theme.surfaceContainerHighest.g,
                           Theme.surfaceContainerHighest.b, 0.3)
            title: PlaceholderBlock {
                color: root.blockColor
                text: "PC, Mac, Windows"
                fontSize: 28
            }
            content: Flow {
                spacing: 10
                PlaceholderBlock {
                    color: root.blockColor
                    text: "Windows"
                }
                PlaceholderBlock {
                    color: root.blockColor
                    text: "192.168.0.1"
                }
            }
        }

        // The shimmer: a white highlight sweeping from the top-left corner toward the
        // middle of the right edge, every 3 s.
        Rectangle {
            id: shimmer
            objectName: "shimmer"
            visible: root.scanning
            width: clipper.width * 0.5
            height: clipper.height * 3
            y: -clipper.height
            rotation: 20
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0) }
                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.3) }
                GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0) }
            }
            NumberAnimation on x {
                running: root.scanning && root.visible
                from: -clipper.width * 0.6
                to: clipper.width * 1.1
                duration: 3000
                loops: Animation.Infinite
            }
        }
    }
}
