import QtQuick
import Parcelo.Shell

// The soft shadow of a raised card: Material's three layered shadows for an elevation (in
// logical pixels), in `color` (the theme's shadow colour with the opacity the card wants),
// rounded like the card. Place it behind the card, filling it. The layers are drawn once
// into a small picture that is stretched to the card (see Shadows): as cheap to draw as an
// icon, where three blurred layers per card cost a software renderer most of a frame.
Item {
    id: root

    property real elevation: 0
    property real radius: 0
    property color color: Qt.rgba(0, 0, 0, 0.26)

    readonly property var patch: Math.round(elevation) > 0 && width > 0 && height > 0
                                 ? Shadows.patch(elevation, radius, color, width, height) : ({})
    readonly property bool casting: patch.source !== undefined

    visible: casting

    BorderImage {
        x: -(root.patch.left ?? 0)
        y: -(root.patch.top ?? 0)
        width: root.width + (root.patch.left ?? 0) + (root.patch.right ?? 0)
        height: root.height + (root.patch.top ?? 0) + (root.patch.bottom ?? 0)
        source: root.casting ? root.patch.source : ""
        border.left: root.patch.borderLeft ?? 0
        border.top: root.patch.borderTop ?? 0
        border.right: root.patch.borderRight ?? 0
        border.bottom: root.patch.borderBottom ?? 0
        horizontalTileMode: BorderImage.Stretch
        verticalTileMode: BorderImage.Stretch
        smooth: true
    }
}
