"""The lab itself: finding, pressing, clicking, typing and reading back controls of a Qt
Quick window through the accessibility bus and real input, on a desktop with a window
manager; windows, pictures and the program's life."""

import os
import time

import uilab
from uilab import DesktopTestCase, LineNotSeen, NodeNotFound, images


class Controls(DesktopTestCase):
    desktop_options = dict(wm=True, tray=False)

    def setUp(self):
        self.app = self.launch_fixture()

    def test_press_type_and_read_back(self):
        app = self.app
        button = app.find("push button", "Press me")
        self.assertIn("Press", button.actions)
        self.assertTrue(button.press())
        app.wait_for_line(r"^FIXTURE pressed 1$")
        # A label's text is its name; the accessible tree follows the change.
        self.assertEqual(app.find("label", name_re=r"^Presses:").text, "Presses: 1")

        # A control without a press handler still takes a real click.
        app.find("push button", "Click only").click()
        app.wait_for_line(r"^FIXTURE clicked only$")

        entry = app.find("text", "Entry")
        self.assertEqual(entry.text, "")
        app.type_text("Grüße, 1 2 3", node=entry)
        app.key("Return")
        app.wait_for_line(r"^FIXTURE text Grüße, 1 2 3$")
        self.assertEqual(entry.text, "Grüße, 1 2 3")

    def test_list_items_by_press_and_click(self):
        app = self.app
        self.assertEqual([n.name for n in app.find_all("list item")],
                         ["Alpha", "Beta", "Gamma"])
        app.find("list item", "Beta").press()
        app.wait_for_line(r"^FIXTURE item Beta$")
        app.find("list item", "Gamma").click()
        app.wait_for_line(r"^FIXTURE item Gamma$")

    def test_dialog_escape_and_accept(self):
        app = self.app
        self.assertFalse(app.has("dialog", "Confirm"))
        app.find("push button", "Open dialog").press()
        dialog = app.find("dialog", "Confirm")
        self.assertEqual(dialog.find("label", "Really?").name, "Really?")
        app.key("Escape")
        app.wait_for_line(r"^FIXTURE dialog rejected$")
        app.wait_gone("dialog", "Confirm")
        self.assertFalse(dialog.is_showing())

        app.find("push button", "Open dialog").press()
        app.find("dialog", "Confirm").find("push button", "OK").press()
        app.wait_for_line(r"^FIXTURE dialog accepted$")
        app.wait_gone("dialog", "Confirm")

    def test_absent_node_and_line_fail_as_test_failures(self):
        started = time.monotonic()
        with self.assertRaises(NodeNotFound):
            self.app.find("push button", "No such button", timeout=0.3)
        with self.assertRaises(LineNotSeen):
            self.app.wait_for_line(r"^never printed$", timeout=0.3)
        self.assertLess(time.monotonic() - started, 5)
        # Both are assertion errors: unittest counts them as failures of the program.
        self.assertTrue(issubclass(NodeNotFound, AssertionError))

    def test_window_geometry_resize_and_picture(self):
        app = self.app
        window = app.window_id()
        self.assertEqual(app.geometry(window)[2:], (720, 520))
        app.resize(640, 480)
        uilab.wait_until(lambda: app.geometry(window)[2:] == (640, 480), 5, what="resize")
        # Controls report where they are on the screen, inside the window.
        x, y, w, h = app.geometry(window)
        bx, by, bw, bh = app.find("push button", "Press me").extents
        self.assertTrue(x <= bx and bx + bw <= x + w and y <= by and by + bh <= y + h)

        path = os.path.join(self.desktop.root, "window.png")
        app.screenshot(path)
        self.assertEqual(images.size(path), (640, 480))
        # The picture shows the window: the drag source's light blue where it is.
        sx, sy, sw, sh = app.find("push button", "Drag me").extents
        self.assertEqual(images.pixel(path, sx - x + 4, sy - y + 4), (0xBB, 0xDE, 0xFB))

    def test_exit_code_and_terminate(self):
        app = self.app
        self.assertIsNone(app.exit_code)
        self.assertTrue(app.running)
        code = app.terminate()
        # Qt has no SIGTERM handler of its own: the default action ends the process.
        self.assertEqual(code, -15)
        self.assertFalse(app.running)


if __name__ == "__main__":
    uilab.main()
