"""A desktop with nothing but the X server and the session bus: no window manager, no
tray host, no logind. Programs must find out (no tray, no lock) and input still works."""

import uilab
from uilab import DesktopTestCase


class BareDesktop(DesktopTestCase):
    desktop_options = dict(wm=False, tray=False, logind=False)

    def test_no_tray_and_no_logind_are_seen_as_such(self):
        app = self.launch_fixture()
        app.wait_for_line(r"^FIXTURE tray unavailable$", from_start=True)
        app.wait_for_line(r"^FIXTURE logind unavailable$", from_start=True)
        self.assertIsNone(self.desktop.tray)
        self.assertIsNone(self.desktop.logind)

    def test_input_without_a_window_manager(self):
        app = self.launch_fixture()
        # Unmanaged, the window sits where it asked to be.
        self.assertEqual(app.geometry()[:2], (0, 0))
        app.find("push button", "Click only").click()
        app.wait_for_line(r"^FIXTURE clicked only$")
        app.type_text("no wm", node=app.find("text", "Entry"))
        app.key("Return")
        app.wait_for_line(r"^FIXTURE text no wm$")
        app.find("push button", "Open dialog").press()
        app.find("dialog", "Confirm")
        app.key("Escape")
        app.wait_for_line(r"^FIXTURE dialog rejected$")


if __name__ == "__main__":
    uilab.main()
