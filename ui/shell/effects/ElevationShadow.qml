import QtQuick
import QtQuick.Controls.Material.impl

// The soft shadow of a raised card: Material's three layered shadows for an elevation (in
// logical pixels), in `color` (the theme's shadow colour with the opacity the card wants),
// rounded like the card. Place it behind the card, filling it.
Item {
    id: root

    property real elevation: 0
    property real radius: 0
    property color color: Qt.rgba(0, 0, 0, 0.26)

    // Offset, blur and spread of the key, penumbra and ambient shadows per elevation.
    readonly property var table: [
        [[0, 0, 0], [0, 0, 0], [0, 0, 0]],
        [[1, 3, 0], [1, 1, 0], [2, 1, -1]],
        [[1, 5, 0], [2, 2, 0], [3, 1, -2]],
        [[1, 8, 0], [3, 4, 0], [3, 3, -2]],
        [[2, 4, -1], [4, 5, 0], [1, 10, 0]],
        [[3, 5, -1], [5, 8, 0], [1, 14, 0]],
        [[3, 5, -1], [6, 10, 0], [1, 18, 0]],
        [[4, 5, -2], [7, 10, 1], [2, 16, 1]],
        [[5, 5, -3], [8, 10, 1], [3, 14, 2]]
    ]
    readonly property var layers: table[Math.max(0, Math.min(table.length - 1,
                                                             Math.round(elevation)))]
    // How much of the colour's opacity each of the three layers takes.
    readonly property var strengths: [0.55, 0.4, 0.35]

    visible: elevation > 0

    Repeater {
        model: 3

        BoxShadow {
            required property int index

            source: root
            offsetY: root.layers[index][0]
            blurRadius: root.layers[index][1]
            spreadRadius: root.layers[index][2]
            color: Qt.rgba(root.color.r, root.color.g, root.color.b,
                           root.color.a * root.strengths[index])
        }
    }
}
