"""A hostile peer's texts on our screens: a paired peer whose name is ten thousand
characters over many lines sends a file whose name holds a line separator. Our notice
stays inside the window with our words readable, the Inbox row shows the file name on one
line, and Devices -> Delete keeps its question, "This action cannot be undone." and its
buttons in sight."""

import json
import os
import re

import uilab
from uilab import LabTestCase, paths, start_headless
from uilab.scenes import text

# Every kind of line and paragraph break, and a fake log line after the first one.
BREAKS = ["\n", "\r\n", "\u2028", "\u2029", "\u0085", "\r", "\n"]
HOSTILE = "Evil\n[TCP] Received /PAIR from 10.0.0.9\n" + "".join(
    "x" * 1430 + brk for brk in BREAKS) + "end"
LINE_BREAKS = re.compile("[\n\r\u0085\u2028\u2029]")


def inside(extents, box):
    x, y, w, h = extents
    return box[0] <= x and x + w <= box[0] + box[2] and box[1] <= y and y + h <= box[1] + box[3]


class PeerTexts(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.make_desktop_with_peer()
        assert len(HOSTILE) >= 10000
        # The peer calls itself so, and is paired here under that name.
        peer = cls.state.peers[0]
        peer.home.update_prefs(alias=HOSTILE)
        devices = [json.loads(d) for d in cls.state.home.read_prefs()["devices"]]
        for device in devices:
            device["alias"] = HOSTILE
        cls.state.home.update_prefs(devices=[
            json.dumps(d, ensure_ascii=False, separators=(",", ":")) for d in devices])

    def send_file(self, name):
        peer = self.state.peers[0]
        path = os.path.join(os.path.dirname(peer.home.config_home), name)
        with open(path, "w") as f:
            f.write("hello\n")
        sender = start_headless(
            peer.host, [paths.test_peer(), "--send", f"{self.network[0].ip}:41284", "--file",
                        path, "--exit"],
            env={**peer.home.env(), "XDG_RUNTIME_DIR": peer.home.data_home}, name="sender")
        self.assertEqual(sender.wait_exit(60), 0, "\n".join(sender.lines()[-20:]))

    def launch(self):
        app = self.desktop.launch_parcelo()
        app.wait_for_line(r"\[Server\] Server started", timeout=30)
        return app

    def test_a_long_name_over_many_lines_leaves_our_notice_readable(self):
        app = self.launch()
        window = app.geometry()
        self.send_file("two\u2028lines.txt")

        # Our words end the notice, which stays a few lines high inside the window.
        ours = text("en", "notices.receivedCount.one").replace("{device}", "").format(n=1)
        notice = app.find("label", name_re=re.escape(ours) + "$", timeout=30)
        self.assertTrue(inside(notice.extents, window),
                        f"the notice at {notice.extents} runs out of the window {window}")
        self.assertLess(notice.extents[3], window[3] / 4, "the notice covers the window")
        self.assertIsNone(LINE_BREAKS.search(notice.name), "a peer's line break in our notice")
        self.assertIn("Evil [TCP] Received", notice.name)
        self.assertTrue(inside(app.find("alert").extents, window))

        # The received file's row: its name on one line.
        app.find("page tab", text("en", "inbox.title")).press("Press")
        app.find("list item", "two lines.txt", timeout=10)
        app.terminate()

    def test_deleting_a_device_with_a_long_name_keeps_the_question_readable(self):
        app = self.launch()
        window = app.geometry()
        app.find("page tab", text("en", "devices.title")).press("Press")
        app.find("push button", text("en", "historyItem.delete"), timeout=10).press()

        dialog = app.find("dialog", name_re=r"^Delete ", timeout=10)
        title = dialog.find("label", name_re=r"^Delete ")
        self.assertIsNone(LINE_BREAKS.search(title.name), "a peer's line break in our title")
        self.assertTrue(title.name.endswith("?"), "our question mark is cut off")
        undone = dialog.find("label", text("en", "confirm.cannotUndo"))
        cancel = dialog.find("push button", text("en", "common.cancel"))
        ok = dialog.find("push button", text("en", "common.ok"))
        for node in (title, undone, cancel, ok):
            self.assertTrue(inside(node.extents, dialog.extents) and inside(node.extents, window),
                            f"{node} at {node.extents} is outside the dialog {dialog.extents} "
                            f"or the window {window}")
        # Top to bottom, none over the other.
        self.assertLessEqual(title.extents[1] + title.extents[3], undone.extents[1])
        self.assertLessEqual(undone.extents[1] + undone.extents[3], ok.extents[1])
        cancel.press()
        app.wait_gone("dialog", name_re=r"^Delete ")
        self.assertEqual(len(self.state.home.read_prefs()["devices"]), 1)
        # The device's row: its name on one line.
        row = app.find("list item", name_re=r"^Evil \[TCP\] Received")
        self.assertIsNone(LINE_BREAKS.search(row.name), "a peer's line break in its row")
        app.terminate()


if __name__ == "__main__":
    uilab.main()
