import QtQuick
import QtQuick.Controls
import QtTest
import Parcelo.Shell
import Parcelo.Screens

// The Inbox's pieces as they are drawn: a long sender name takes a second line on its chip,
// grid cards break names between words and keep their extensions on one height, a selected
// card keeps its extension and unread dot in sight, entries and their menus are reached
// with Tab (the menu button without a tooltip), a row taken for another entry shows that
// entry's dot without a fade, and the selection bar draws its disabled buttons in its own
// foreground at alpha 80.
Item {
    id: root
    width: 600
    height: 400

    TextMetrics {
        id: word
        font: Theme.labelSmall
        text: "summer"
    }

    Component {
        id: chip
        InboxFilterChip {}
    }
    Component {
        id: gridTile
        InboxGridTile {
            width: 130
            height: 130
            filePreviews: false
        }
    }
    Component {
        id: rows
        Column {
            property alias start: start
            property alias first: first
            Button {
                id: start
                text: "before"
            }
            InboxListTile {
                id: first
                width: 500
                fileName: "a.txt"
                subtitle: "1 KB"
            }
            InboxListTile {
                width: 500
                fileName: "b.txt"
                subtitle: "1 KB"
            }
        }
    }

    Component {
        id: selectionBar
        InboxSelectionBar {
            width: 500
            shown: true
            count: 0
            visibleCount: 3
        }
    }

    TestCase {
        name: "InboxTiles"
        when: windowShown

        function test_a_long_sender_name_takes_two_lines() {
            // A paired sender's chip: its device icon leaves the name less room.
            const item = createTemporaryObject(chip, root, {
                label: "Bens Workstation in Upstairs...", glyph: InboxIcons.computer
            })
            waitForRendering(item)
            const label = findChild(item, "chipLabel")
            compare(label.lineCount, 2)
            verify(!label.truncated, "the whole name shows")
            verify(item.height > 32, "the chip grows to hold both lines")
        }

        function test_grid_names_break_between_words() {
            // Room for "summer" and a little more, not for "summer trip".
            const card = createTemporaryObject(gridTile, root, {
                fileName: "summer trip",
                width: Math.ceil(word.advanceWidth * 1.4) + 24,
                height: 130
            })
            waitForRendering(card)
            const name = findChild(card, "nameLabel")
            compare(name.lineCount, 2)
            verify(name.contentWidth <= word.advanceWidth + 1,
                   "the first line ends after \"summer\", not inside \"trip\"")
        }

        function test_extensions_of_neighbouring_cards_line_up() {
            const a = createTemporaryObject(gridTile, root, { fileName: "a.txt", x: 0 })
            const b = createTemporaryObject(gridTile, root, {
                fileName: "a rather long name of the file.txt", x: 140
            })
            waitForRendering(b)
            compare(findChild(b, "nameLabel").lineCount, 2)
            const ea = findChild(a, "extension")
            const eb = findChild(b, "extension")
            const ya = ea.mapToItem(root, 0, ea.height / 2).y
            const yb = eb.mapToItem(root, 0, eb.height / 2).y
            fuzzyCompare(ya, yb, 0.5)
        }

        function test_a_selected_card_keeps_its_extension_and_dot() {
            const card = createTemporaryObject(gridTile, root, {
                fileName: "notes.txt", selected: true, unread: true
            })
            waitForRendering(card)
            const background = findChild(card, "card").color
            verify(!Qt.colorEqual(findChild(card, "extension").color, background),
                   "the extension is drawn in another colour than the card")
            verify(!Qt.colorEqual(findChild(card, "unreadDot").color, background),
                   "the unread dot is drawn in another colour than the card")
        }

        function test_a_rows_menu_is_reached_with_tab_and_opens_from_the_keys() {
            const column = createTemporaryObject(rows, root)
            waitForRendering(column)
            column.first.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            const button = column.Window.window.activeFocusItem
            compare(button.Accessible.name, "Menu: a.txt")
            compare(button.tooltip, "", "the menu button shows no tooltip")
            verify(button.visualFocus, "the button shows that the keyboard is on it")
            keyClick(Qt.Key_Space)
            const end = findChild(column.first, "entryEnd")
            tryVerify(() => end.entryMenu !== null && end.entryMenu.opened)
            end.entryMenu.close()
        }

        function test_a_row_taken_for_another_entry_shows_its_dot_at_once() {
            const card = createTemporaryObject(gridTile, root, { fileName: "a.txt" })
            waitForRendering(card)
            const dot = findChild(card, "unreadDot")
            compare(dot.opacity, 0)
            // Kept for reuse (hidden) and given an unread entry: shown as it is.
            card.visible = false
            card.unread = true
            card.visible = true
            compare(dot.opacity, 1)
            // Read while shown: the dot fades out.
            card.unread = false
            verify(dot.opacity > 0, "the dot fades rather than vanishing")
            tryCompare(dot, "opacity", 0)
        }

        function findButton(item, tooltip) {
            if (item.tooltip === tooltip)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findButton(item.children[i], tooltip)
                if (found)
                    return found
            }
            return null
        }

        function test_the_selection_bars_disabled_buttons_keep_its_foreground() {
            const bar = createTemporaryObject(selectionBar, root)
            waitForRendering(bar)
            const disabled = Qt.alpha(bar.fullForeground, 80 / 255)
            for (const name of ["Save", "Delete"]) {
                const button = findButton(bar, name)
                verify(button !== null, name)
                verify(!button.enabled, name + " is disabled while nothing is selected")
                verify(Qt.colorEqual(button.contentItem.color, disabled),
                       name + ": " + button.contentItem.color + ", not " + disabled)
            }
            bar.count = 1
            verify(Qt.colorEqual(findButton(bar, "Save").contentItem.color, bar.foreground))
        }

        function test_entries_are_reached_with_tab() {
            const column = createTemporaryObject(rows, root)
            waitForRendering(column)
            column.start.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(column.first.activeFocus, "Tab goes to the entry itself, not only its menu")
        }
    }
}
