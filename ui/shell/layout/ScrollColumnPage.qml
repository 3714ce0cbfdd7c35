import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell

// A scrolling page frame: a column centred horizontally, at most 540 px wide, 16 px
// padding on all sides, at least as tall as the visible area.
Flickable {
    id: root

    default property alias content: column.data

    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + 2 * Theme.spacingLarge)
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        x: (root.width - width) / 2
        y: Theme.spacingLarge
        width: Math.min(Theme.scrollColumnMaxWidth, root.width) - 2 * Theme.spacingLarge
        spacing: 0
    }
}
