import QtQuick
import Parcelo.Shell

// A broken picture in the error colour, 80 % of the smaller side of its space (40 px
// while that space has no size): what a preview shows when its file cannot be decoded.
Item {
    id: root

    MaterialIcon {
        anchors.centerIn: parent
        glyph: 0xe3ad // broken_image
        size: root.width > 0 && root.height > 0 ? Math.min(root.width, root.height) * 0.8 : 40
        color: Theme.error
    }
}
