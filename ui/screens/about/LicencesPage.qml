import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parcelo.Shell
import Parcelo.Screens

// The components this build is made from and ships with; each opens its licence text. The
// list takes the focus on its first row when the page opens; Tab and the arrows go from row
// to row, Page Up and Page Down a screenful, Home and End to the ends, and the list scrolls
// to the focused row. Return or Space opens it.
Item {
    id: root

    objectName: "licencesPage"
    Accessible.role: Accessible.Pane
    Accessible.name: Texts.tr.text("about.licenses")

    ListView {
        id: list

        // Rows in one screenful, for Page Up and Page Down.
        readonly property int pageRows: currentItem
                                        ? Math.max(1, Math.floor(height / currentItem.height)) : 1

        // Focuses the row (within the list's ends) and brings it into view.
        function focusRow(index: int, reason: int): void {
            const row = Math.max(0, Math.min(count - 1, index))
            currentIndex = row
            positionViewAtIndex(row, ListView.Contain)
            const item = itemAtIndex(row)
            if (item)
                item.forceActiveFocus(reason)
        }

        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: About.components
        topMargin: Theme.spacingSmall
        bottomMargin: Theme.spacingLarge
        // Every row is made at once (a short list), so none is missing when the focus moves.
        cacheBuffer: 10000
        focus: true
        currentIndex: 0
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: false
        onActiveFocusChanged: {
            if (activeFocus && currentItem)
                currentItem.forceActiveFocus()
        }
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: Texts.tr.text("about.licenses")

        delegate: ItemDelegate {
            id: row

            required property var modelData
            required property int index

            x: (list.width - width) / 2
            width: Math.min(Theme.scrollColumnMaxWidth, list.width) - 2 * Theme.spacingLarge
            padding: Theme.spacingMedium
            focusPolicy: Qt.StrongFocus
            onActiveFocusChanged: {
                if (activeFocus) {
                    list.currentIndex = index
                    list.positionViewAtIndex(index, ListView.Contain)
                }
            }
            Keys.onPressed: event => {
                let target = -1
                let reason = Qt.OtherFocusReason
                switch (event.key) {
                case Qt.Key_Down:
                    target = index + 1
                    break
                case Qt.Key_Up:
                    target = index - 1
                    break
                case Qt.Key_Tab:
                    // Past the last row Tab leaves the list.
                    target = index + 1 < list.count ? index + 1 : -1
                    reason = Qt.TabFocusReason
                    break
                case Qt.Key_Backtab:
                    target = index > 0 ? index - 1 : -1
                    reason = Qt.BacktabFocusReason
                    break
                case Qt.Key_PageDown:
                    target = index + list.pageRows
                    break
                case Qt.Key_PageUp:
                    target = index - list.pageRows
                    break
                case Qt.Key_Home:
                    target = 0
                    break
                case Qt.Key_End:
                    target = list.count - 1
                    break
                default:
                    return
                }
                if (event.modifiers & ~(Qt.ShiftModifier | Qt.KeypadModifier))
                    return
                if (target < 0 && event.key !== Qt.Key_Up && event.key !== Qt.Key_PageUp)
                    return
                list.focusRow(target, reason)
                event.accepted = true
            }
            contentItem: ColumnLayout {
                spacing: Theme.spacingXXSmall
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                Text {
                    Layout.fillWidth: true
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    font: Theme.titleMedium
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    text: row.modelData.role + " · " + row.modelData.licence
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                }
            }
            Accessible.role: Accessible.Button
            Accessible.name: modelData.name
            Accessible.onPressAction: clicked()
            onClicked: Navigator.openPage("Parcelo.Screens", "LicenceTextPage", modelData.name,
                                          { component: index })
        }
    }
}
