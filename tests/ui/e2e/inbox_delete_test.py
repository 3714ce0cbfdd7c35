"""Deleting in the Inbox when the stored files cannot be deleted (a read-only receive folder):
a delete that fails says so with the system's reason and keeps its entry, so the file stays
reachable; a selection delete counts only what it deleted and names the rest; and "Delete
saved files" after a save does the same."""

import ctypes
import datetime
import json
import os
import subprocess

import uilab
from uilab import DesktopTestCase, proc
from uilab.scenes import text
from uilab.state import history_entry

_CLONE_NEWNS = 0x00020000
REASON = os.strerror(30)  # EROFS: "Read-only file system"


def own_mounts():
    """This process and everything it starts from now on get mounts of their own, so the
    read-only folders of the test are seen by the program and nowhere else."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(_CLONE_NEWNS) != 0:
        raise OSError(ctypes.get_errno(), "unshare(CLONE_NEWNS)")
    subprocess.run(["mount", "--make-rprivate", "/"], check=True)


def isolated(name):
    return "\u2068" + name + "\u2069"


class InboxDelete(DesktopTestCase):
    desktop_options = dict(wm=True, tray=False, logind=False)

    @classmethod
    def setUpClass(cls):
        own_mounts()  # before the desktop: its programs inherit these mounts
        super().setUpClass()

    def read_only(self, folder):
        subprocess.run(["mount", "--bind", folder, folder], check=True)
        subprocess.run(["mount", "-o", "remount,bind,ro", folder], check=True)
        self.mounted.append(folder)

    def writable(self, folder):
        subprocess.run(["umount", folder], check=True)
        self.mounted.remove(folder)

    def setUp(self):
        super().setUp()
        self.mounted = []
        self.addCleanup(lambda: [self.writable(f) for f in list(reversed(self.mounted))])

    def seed(self, names, **prefs):
        home = self.desktop.parcelo_home
        now = datetime.datetime.now(datetime.timezone.utc)
        entries = []
        for n, name in enumerate(names):
            path = os.path.join(home.receive_dir, name)
            os.makedirs(os.path.dirname(path), mode=0o700, exist_ok=True)
            with open(path, "w") as f:
                f.write(name + "\n")
            entries.append(json.dumps(history_entry(
                name, "text", os.path.getsize(path), now - datetime.timedelta(minutes=n)),
                separators=(",", ":")))
        home.update_prefs(version=3, welcome_completed=True, grid_view=False, files=entries,
                          **prefs)
        return home

    def notice(self, app, lines):
        return app.find("label", "\n".join(lines), timeout=15)

    def delete_from_menu(self, app, name):
        app.find("push button", "Menu: " + name, timeout=15).press()
        app.find("menu item", text("en", "historyItem.delete")).press("Press")

    def test_a_failed_delete_says_why_and_keeps_the_entry(self):
        home = self.seed(["one.txt", "two.txt", "locked/three.txt", "locked/four.txt"])
        app = self.desktop.launch_parcelo()
        app.find("page tab", "Inbox").press("Press")
        app.find("list item", "one.txt", timeout=20)
        self.read_only(home.receive_dir)

        # Menu -> Delete: an error notice with the reason; the row and the file stay.
        self.delete_from_menu(app, "one.txt")
        self.notice(app, [isolated("one.txt") + ": " + REASON])
        self.assertFalse(app.saw_line(r"Deleted permanently"))
        app.find("list item", "one.txt")
        self.assertTrue(os.path.exists(os.path.join(home.receive_dir, "one.txt")))

        # Only the folder "locked" stays read-only: a selection of two.txt and
        # locked/three.txt deletes the first, counts it, and names the second.
        self.writable(home.receive_dir)
        self.read_only(os.path.join(home.receive_dir, "locked"))
        app.find("push button", text("en", "historyItem.select")).press()
        for name in ["two.txt", "locked/three.txt"]:
            app.find("push button", text("en", "historyItem.select") + ": " + name).press()
        app.find("push button", text("en", "common.delete")).press()
        app.find("push button", text("en", "common.ok"), timeout=10).press()
        self.notice(app, [text("en", "notices.deleted"),
                          isolated("locked/three.txt") + ": " + REASON])
        app.find("list item", "locked/three.txt")
        self.assertFalse(os.path.exists(os.path.join(home.receive_dir, "two.txt")))
        self.assertTrue(os.path.exists(os.path.join(home.receive_dir, "locked/three.txt")))
        stored = [json.loads(e)["fileName"] for e in home.read_prefs()["files"]]
        self.assertEqual(sorted(stored), ["locked/four.txt", "locked/three.txt", "one.txt"])
        app.terminate()

    def test_delete_saved_keeps_an_entry_whose_file_cannot_go(self):
        home = self.seed(["report.txt"], delete_saved=True)
        app = self.desktop.launch_parcelo()
        app.find("page tab", "Inbox").press("Press")
        app.find("list item", "report.txt", timeout=20)
        self.read_only(home.receive_dir)
        target_dir = os.path.join(self.desktop.root, "saved")
        os.makedirs(target_dir, exist_ok=True)

        app.find("push button", "Menu: report.txt").press()
        app.find("menu item", text("en", "common.save")).press("Press")
        app.answer_file_dialog([os.path.join(target_dir, "copy.txt")])
        proc.wait_until(lambda: os.path.exists(os.path.join(target_dir, "copy.txt")), 10,
                        what="the saved copy")
        saved = text("en", "notices.savedTo").format(folder="saved")
        self.notice(app, [saved, isolated("report.txt") + ": " + REASON])
        app.find("list item", "report.txt")
        self.assertTrue(os.path.exists(os.path.join(home.receive_dir, "report.txt")))
        app.terminate()


if __name__ == "__main__":
    uilab.main()
