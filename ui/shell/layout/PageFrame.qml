import QtQuick
import Parcelo.Shell

// The body of a tab page or a pushed page: `content` placed in a column at most 500 px wide
// and centred in the page.
Item {
    id: root

    default property alias content: body.data
    // Shown as a tab of the wide home layout (not as a page of its own).
    property bool asTab: true
    readonly property var insets: PageLayout.insets(width, asTab, Texts.rtl)
    readonly property real contentWidth: insets.contentWidth

    Item {
        id: body
        x: root.insets.left
        width: root.insets.contentWidth
        height: root.height
    }
}
