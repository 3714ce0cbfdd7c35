"""Real drag and drop (XDND) between the program and a stand-in file manager, carried
by real pointer motion, with and against a Qt Quick DropArea and Drag."""

import json
import os

import uilab
from uilab import DesktopTestCase


class DragAndDrop(DesktopTestCase):
    desktop_options = dict(wm=True, tray=False)

    def test_files_dropped_onto_the_window(self):
        folder = os.path.join(self.desktop.home, "to send")
        os.makedirs(folder)
        files = [os.path.join(folder, name) for name in ("b c.txt", "ü.png")]
        for path in files:
            with open(path, "wb") as f:
                f.write(b"x")
        app = self.launch_fixture()
        action = self.desktop.drop_files(files, onto=app.find("panel", "Drop here"))
        self.assertEqual(action, "copy")
        urls = json.loads(app.wait_for_line(r"^FIXTURE dropped (.*)$").group(1))
        # Encoded on the wire: a space and a non-ASCII letter arrive percent-encoded.
        self.assertEqual(urls, ["file://" + folder.replace(" ", "%20") + "/b%20c.txt",
                                "file://" + folder.replace(" ", "%20") + "/%C3%BC.png"])

    def test_drop_outside_the_area_is_refused(self):
        app = self.launch_fixture()
        path = os.path.join(self.desktop.home, "a.txt")
        open(path, "w").close()
        action = self.desktop.drop_files([path], onto=app.find("push button", "Press me"))
        self.assertEqual(action, "ignore")
        self.assertFalse(app.saw_line(r"^FIXTURE dropped"))

    def test_drag_out_of_the_window(self):
        uri = "file:///srv/received/report%201.pdf"
        app = self.launch_fixture("--drag-uri", uri)
        received = self.desktop.drag_out(app.find("push button", "Drag me"))
        self.assertIn("text/uri-list", received["formats"])
        self.assertEqual(received["urls"], [uri])
        self.assertEqual(received["action"], "copy")
        app.wait_for_line(r"^FIXTURE drag finished 1$")  # Qt.CopyAction


if __name__ == "__main__":
    uilab.main()
