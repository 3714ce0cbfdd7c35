"""The Inbox with the keyboard alone, as a user without a mouse meets it (real keys through
xdotool, the bus read only to check): Tab stops once in the entries and then at the
entry's menu, the arrow keys move between entries as they lie on screen; a file is
opened, saved, deleted, several are selected and deleted; after every step the focus is
on a control that keys act on, never on a removed entry or one under the selection bar,
and once the last file is gone it is on the page's first control."""

import os

import uilab
from uilab import proc
from uilab.scenes import text

from inbox_cards_test import InboxLab, overlap, states

# Roles of the controls that keys act on (a dialog takes Return and Escape itself).
ACTIONABLE = {"push button", "list item", "page tab", "check box", "radio button",
              "menu item", "popup menu", "toggle button", "text", "dialog"}


class InboxKeyboard(InboxLab):
    def assert_focus_usable(self, app, removed=(), what=""):
        """A control that keys act on has the focus: showing, enabled, not a removed
        entry, not a deleted file's button, and not under the selection bar."""
        def usable():
            node = app.focused_node()
            s = states(node)
            return node if node.role in ACTIONABLE and {"showing", "enabled"} <= s else None
        try:
            node = proc.wait_until(usable, 5, what="a usable control with the focus")
        except (TimeoutError, AssertionError):
            self.fail(f"{what}: the focus is on {app.focused_node()}, which keys do not reach")
        for name in removed:
            self.assertNotIn(name, node.name, f"{what}: the focus is on a removed entry")
        if node.role == "list item":
            view = app.find("list", "Inbox")
            x, y, w, h = node.extents
            vx, vy, vw, vh = view.extents
            self.assertTrue(vy <= y and y + h <= vy + vh, f"{what}: {node} is out of view")
            for bar in app.find_all("tool bar"):
                self.assertFalse(overlap(node.extents, bar.extents),
                                 f"{what}: {node} lies under the selection bar")
        return node

    def focused_name(self, app):
        return app.focused_node().name

    def choose(self, app, label):
        """Down through the open menu to the entry, then Return."""
        app.find("menu item", label)
        for _ in range(4):
            app.key("Down")
            if self.focused_name(app) == label:
                break
        self.assertEqual(self.focused_name(app), label)
        app.key("Return")

    def test_the_inbox_with_the_keyboard_alone(self):
        for grid in (True, False):
            with self.subTest(grid=grid):
                self.walk_with_keys(grid)
            self.desktop.close_apps()
            self.desktop.recorder.clear()

    def walk_with_keys(self, grid):
        names = [f"f{n}.txt" for n in range(1, 7)]
        self.seed(self.peer_files(*names), grid)
        app = self.desktop.launch_parcelo()
        app.wait_for_line(r"\[Server\] Server started", timeout=30)
        app.resize(900, 680)
        app.find("page tab", "Inbox")
        removed = []

        # The Inbox tab, then Tab into its entries: one stop for the entries.
        app.tab_to("Inbox")
        app.key("Return")
        app.find("list", "Inbox")
        app.tab_to("f1.txt")
        self.assert_focus_usable(app, what="the first entry")
        app.key("Tab")
        self.assertEqual(self.focused_name(app), "Menu: f1.txt")
        app.key("Tab")
        self.assertNotRegex(self.focused_name(app), r"^(Menu: )?f\d\.txt$",
                            "Tab passes the entries after the first")

        # The arrow keys move between entries as they lie on screen.
        app.tab_to("f1.txt", key="shift+Tab")
        steps = [("Right", "f2.txt"), ("Down", "f5.txt"), ("Left", "f4.txt"),
                 ("Up", "f1.txt")] if grid else \
                [("Down", "f2.txt"), ("Down", "f3.txt"), ("Up", "f2.txt")]
        steps += [("End", "f6.txt"), ("Home", "f1.txt")]
        for key, expected in steps:
            app.key(key)
            proc.wait_until(lambda: self.focused_name(app) == expected, 5,
                            what=f"{key} to {expected} (focus on {self.focused_name(app)})")

        # Open: Return on an entry hands it to the default application.
        app.key("Down" if not grid else "Right")
        proc.wait_until(lambda: self.focused_name(app) == "f2.txt", 5, what="f2.txt")
        app.key("Return")
        opened = self.desktop.recorder.wait_for_open(1, timeout=20)
        self.assertEqual(opened[0], os.path.join(self.state.home.receive_dir, "f2.txt"))
        self.assert_focus_usable(app, what="after opening")

        # Save: the entry's menu by Tab and Return, "Save" by the arrows.
        app.key("Tab")
        self.assertEqual(self.focused_name(app), "Menu: f2.txt")
        app.key("Return")
        self.choose(app, text("en", "common.save"))
        target = os.path.join(self.desktop.root, f"saved-{grid}.txt")
        app.answer_file_dialog([target])
        proc.wait_until(lambda: os.path.exists(target), 10, what="the saved copy")
        self.assert_focus_usable(app, what="after saving")

        # Delete one: the entry that takes its place has the focus.
        if self.focused_name(app) != "Menu: f2.txt":
            app.tab_to("Menu: f2.txt")
        app.key("Return")
        self.choose(app, text("en", "historyItem.delete"))
        proc.wait_until(lambda: "f2.txt" not in self.stored(), 10, what="f2.txt deleted")
        removed.append("f2.txt")
        proc.wait_until(lambda: self.focused_name(app) == "f3.txt", 5,
                        what=f"the focus on f3.txt (it is on {self.focused_name(app)})")
        self.assert_focus_usable(app, removed, "after deleting one")

        # Select several: "Select" hands the focus to the entries, Space marks them.
        app.tab_to(text("en", "historyItem.select"), key="shift+Tab")
        app.key("Return")
        app.find("tool bar")
        node = self.assert_focus_usable(app, removed, "on entering selection mode")
        self.assertEqual(node.role, "list item")
        self.assertEqual(node.name, "f3.txt", "the entry the keyboard was on")
        app.key("space")
        app.key("Down" if not grid else "Right")
        proc.wait_until(lambda: self.focused_name(app) == "f4.txt", 5, what="f4.txt")
        app.key("space")
        proc.wait_until(lambda: app.find("tool bar").find("label").name == "2", 5,
                        what="two selected")
        self.assert_focus_usable(app, removed, "selecting")

        # Delete them: the bar's Delete, Return in the question.
        app.tab_to(text("en", "common.delete"))
        app.key("Return")
        app.find("push button", "OK")
        self.assert_focus_usable(app, removed, "the question")
        app.key("Return")
        proc.wait_until(lambda: not {"f3.txt", "f4.txt"} & self.stored(), 10,
                        what="the selection deleted")
        removed += ["f3.txt", "f4.txt"]
        app.wait_gone("tool bar")
        node = self.assert_focus_usable(app, removed, "after deleting the selection")
        self.assertEqual(node.name, "f5.txt", "the entry that took the place of the last one")
        self.assert_shows(app, ["f1.txt", "f5.txt", "f6.txt"])

        # The last ones deleted: the focus goes to the page's first control.
        for name in ("f1.txt", "f5.txt", "f6.txt"):
            app.key("Home")
            app.key("Tab")
            self.assertEqual(self.focused_name(app), f"Menu: {name}")
            app.key("Return")
            self.choose(app, text("en", "historyItem.delete"))
            proc.wait_until(lambda: name not in self.stored(), 10, what=f"{name} deleted")
            removed.append(name)
            self.assert_focus_usable(app, removed, f"after deleting {name}")
        node = self.assert_focus_usable(app, removed, "the Inbox emptied")
        self.assertEqual(node.name, text("en", "inbox.emptyTitle"))


if __name__ == "__main__":
    uilab.main()
