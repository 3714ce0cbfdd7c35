import QtQuick
import Parcelo.Shell

// One glyph of the Material Icons font. Decorative: screen readers read the control that
// holds it, never the glyph.
Text {
    id: root

    property int glyph: 0
    property real size: Theme.iconSize
    // Icons that point in the reading direction (a list, an arrow) turn in right-to-left text.
    property bool mirroredInRtl: false

    text: String.fromCodePoint(glyph)
    textFormat: Text.PlainText
    font.family: Theme.iconFontFamily
    font.pixelSize: size
    color: Theme.onSurface
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
    Accessible.ignored: true
    transform: Scale {
        origin.x: root.width / 2
        xScale: root.mirroredInRtl && Texts.rtl ? -1 : 1
    }
}
