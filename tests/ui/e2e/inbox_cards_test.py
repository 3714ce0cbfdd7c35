"""The Inbox's cards and rows as a screen reader meets them: after a change of view,
deletes, selection deletes, a change of sender and files coming in, the list and the grid
hold exactly the received files (no card of a deleted file left on the bus, in the Tab
order or over a live card, none showing another entry's file); chips, the entry menu and
the Inbox tab tell a reader what they are. The keyboard walk through the Inbox is in
inbox_keyboard_test.py, on the same set-up."""

import datetime
import json
import os
import re

import uilab
from uilab import LabTestCase, paths, proc, start_headless
from uilab.scenes import text
from uilab.state import history_entry

OTHER = "cd" * 32  # an unpaired sender's fingerprint


def compact(record):
    return json.dumps(record, ensure_ascii=False, separators=(",", ":"))


def states(node):
    node.refresh()
    return set(node.states)


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


class InboxLab(LabTestCase):
    """The desktop with a paired peer, and the Inbox's received files as a test wants
    them."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.make_desktop_with_peer()

    # -- the received files ---------------------------------------------------------

    def seed(self, files, grid, **prefs):
        """Stored files and their history entries, newest first: (name, fingerprint,
        alias) each; the program's other preferences as prepared."""
        home = self.state.home
        for name in os.listdir(home.receive_dir):
            os.remove(os.path.join(home.receive_dir, name))
        now = datetime.datetime.now(datetime.timezone.utc)
        entries = []
        for n, (name, fingerprint, alias) in enumerate(files):
            with open(os.path.join(home.receive_dir, name), "w") as f:
                f.write(name + "\n")
            entries.append(compact(history_entry(
                name, "text", len(name) + 1, now - datetime.timedelta(minutes=n + 1),
                fingerprint, alias)))
        home.update_prefs(files=entries, grid_view=grid, **prefs)

    def peer_files(self, *names):
        return [(n, self.state.peers[0].fingerprint, self.state.peers[0].name) for n in names]

    def send(self, *names):
        """The paired peer sends files (each holding its name)."""
        peer = self.state.peers[0]
        folder = os.path.join(os.path.dirname(peer.home.config_home), "outbox")
        os.makedirs(folder, exist_ok=True)
        argv = [paths.test_peer(), "--send", f"{self.network[0].ip}:41284", "--exit"]
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "w") as f:
                f.write(name + "\n")
            argv += ["--file", path]
        sender = start_headless(peer.host, argv,
                                env={**peer.home.env(), "XDG_RUNTIME_DIR": peer.home.data_home},
                                name="sender")
        self.assertEqual(sender.wait_exit(60), 0, "\n".join(sender.lines()[-20:]))

    def stored(self):
        return set(os.listdir(self.state.home.receive_dir))

    def open_inbox(self, app):
        app.resize(900, 680)
        app.find("page tab", "Inbox").press("Press")
        app.find("list", "Inbox")

    # -- what the bus shows -----------------------------------------------------------

    def entries(self, app):
        """The entries a reader finds, in the order they stand on screen."""
        items = app.find_all("list item")
        items.sort(key=lambda n: (n.extents[1], n.extents[0]))
        return items

    def assert_shows(self, app, expected, selecting=False):
        """The view shows exactly these entries, in this order, each once, none over
        another, each with its own menu (its selection mark while selecting)."""
        def names():
            return [n.name for n in self.entries(app)]
        try:
            proc.wait_until(lambda: names() == expected, 10, what=f"the entries {expected}")
        except TimeoutError:
            self.fail(f"the Inbox shows {names()}, the history holds {expected}")
        items = self.entries(app)
        for i, a in enumerate(items):
            for b in items[i + 1:]:
                self.assertFalse(overlap(a.extents, b.extents), f"{a} lies over {b}")
        prefix = text("en", "historyItem.select") if selecting else "Menu"
        buttons = app.find_all(None, name_re=f"^{re.escape(prefix)}: ")
        self.assertEqual(sorted(b.name for b in buttons),
                         sorted(f"{prefix}: {n}" for n in expected))

    def assert_tab_skips(self, app, removed):
        """Tab round the window never stops at a removed entry or its button."""
        seen = []
        for _ in range(30):
            app.key("Tab")
            node = app.focused_node()
            seen.append(node.name)
            for name in removed:
                self.assertNotIn(name, node.name, f"Tab stopped at a removed entry: {seen}")

    def delete_by_menu(self, app, name):
        app.find("push button", f"Menu: {name}").press()
        app.find("menu item", text("en", "historyItem.delete")).press("Press")
        proc.wait_until(lambda: name not in self.stored(), 10, what=f"{name} deleted")



class InboxCards(InboxLab):
    def test_cards_follow_deletes_filters_and_arrivals(self):
        for grid in (True, False):
            with self.subTest(grid=grid):
                self.cards_follow_the_history(grid)
            self.desktop.close_apps()

    def cards_follow_the_history(self, grid):
        files = self.peer_files("e1.txt", "e2.txt", "e3.txt", "e4.txt") + \
            [("k1.txt", OTHER, "Kitchen PC"), ("k2.txt", OTHER, "Kitchen PC")]
        self.seed(files, grid)
        app = self.desktop.launch_parcelo()
        app.wait_for_line(r"\[Server\] Server started", timeout=30)
        self.open_inbox(app)
        shown = [f[0] for f in files]
        self.assert_shows(app, shown)

        # The other view and back: each shows its entries where they belong.
        views = [text("en", "inbox.viewMode.list"), text("en", "inbox.viewMode.grid")]
        for name in views if grid else reversed(views):
            app.find("push button", name).press()
            self.assert_shows(app, shown)

        # One deleted through its menu.
        self.delete_by_menu(app, "e1.txt")
        shown.remove("e1.txt")
        self.assert_shows(app, shown)

        # Two deleted as a selection.
        app.find("push button", text("en", "historyItem.select")).press()
        for name in ("e3.txt", "k1.txt"):
            app.find(None, f"{text('en', 'historyItem.select')}: {name}").press()
        app.find("push button", text("en", "common.delete")).press()
        app.find("push button", "OK").press()
        proc.wait_until(lambda: not {"e3.txt", "k1.txt"} & self.stored(), 10,
                        what="the selection deleted")
        shown = [n for n in shown if n not in ("e3.txt", "k1.txt")]
        self.assert_shows(app, shown)

        # One sender, then all again.
        app.find("push button", "Kitchen PC").press()
        self.assert_shows(app, ["k2.txt"])
        app.find("push button", text("en", "upload.filterAll")).press()
        self.assert_shows(app, shown)

        # Files come in on top, and one of them goes again.
        self.send("n1.txt", "n2.txt")
        self.assert_shows(app, ["n2.txt", "n1.txt"] + shown)
        self.delete_by_menu(app, "n2.txt")
        self.assert_shows(app, ["n1.txt"] + shown)
        self.delete_by_menu(app, "e2.txt")
        shown.remove("e2.txt")
        self.assert_shows(app, ["n1.txt"] + shown)
        self.assert_tab_skips(app, ["e1.txt", "e2.txt", "e3.txt", "k1.txt", "n2.txt"])

    # -- names and states ---------------------------------------------------------------

    def test_chips_menu_and_tab_tell_what_they_are(self):
        # Two unpaired senders of one name, and the paired peer.
        twin = "ef" * 32
        files = self.peer_files("p1.txt") + [("k1.txt", OTHER, "Kitchen PC"),
                                             ("k2.txt", twin, "Kitchen PC")]
        self.seed(files, False)
        app = self.desktop.launch_parcelo()
        app.wait_for_line(r"\[Server\] Server started", timeout=30)
        self.open_inbox(app)

        # The Inbox tab carries the unread count, as its badge shows it.
        self.assertEqual(app.find("page tab", "Inbox").description, "3")

        # Namesakes read differently; the chosen chip reads as selected, the others not.
        chips = app.find_all("push button", name_re="^Kitchen PC")
        names = sorted(c.name for c in chips)
        self.assertEqual(len(names), 2, names)
        self.assertNotEqual(names[0], names[1])
        self.assertIn(OTHER[:8], " ".join(names))
        everyone = app.find("push button", text("en", "upload.filterAll"))
        self.assertIn("selected", states(everyone))
        chips[0].press()
        proc.wait_until(lambda: "selected" in states(chips[0]), 5, what="the chip selected")
        self.assertIn("checked", states(chips[0]))
        self.assertNotIn("selected", states(chips[1]))
        self.assertNotIn("selected", states(everyone))
        everyone.press()
        self.assert_shows(app, ["p1.txt", "k1.txt", "k2.txt"])

        # The entry's menu is named after the file it acts on.
        app.find("push button", "Menu: k1.txt").press()
        app.find("popup menu", "k1.txt")
        app.key("Escape")
        app.wait_gone("popup menu", "k1.txt")

        # Reading a file lowers the count; the compact layout's bar tells it too.
        app.find("list item", "k1.txt").press("Press")
        self.desktop.recorder.wait_for_open(1, timeout=20)
        proc.wait_until(lambda: app.find("page tab", "Inbox").description == "2", 10,
                        what="the tab counting 2")
        app.resize(600, 800)
        bar = app.find("page tab list", text("en", "common.navigationBar"))
        proc.wait_until(lambda: bar.find("page tab", "Inbox").description == "2", 10,
                        what="the bottom bar's tab counting 2")
        self.desktop.recorder.clear()


if __name__ == "__main__":
    uilab.main()
