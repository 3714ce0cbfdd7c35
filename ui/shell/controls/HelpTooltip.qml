import QtQuick
import QtQuick.Controls
import Parcelo.Shell

// A help icon whose `text` (the button's own, shown nowhere else) appears in a tooltip
// below it on hover, on a long press or a click (a second click hides it).
IconButton {
    id: root

    property bool pinned: false

    glyph: Icons.help
    tooltip: ""
    Accessible.name: root.text
    Accessible.description: root.text
    onClicked: pinned = !pinned
    onPressAndHold: pinned = true
    onActiveFocusChanged: if (!activeFocus) pinned = false

    ToolTip {
        parent: root
        visible: root.hovered || root.pinned
        z: Theme.tooltipZ
        y: 30
        x: (root.width - width) / 2
        padding: Theme.spacingText
        delay: 300
        // The text wraps at 300 px.
        width: Math.min(implicitWidth, 300 + leftPadding + rightPadding)
        contentItem: Text {
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.onInverseSurface
        }
        background: Rectangle {
            color: Theme.inverseSurface
            radius: Theme.radiusSmall
        }
    }
}
