"""The desktop services of the lab as a program meets them: the tray host on the session
bus, logind on a private system bus, and the default application that records what it
was asked to open."""

import os

import uilab
from uilab import DesktopTestCase

TRIGGER, MIDDLE_CLICK = 3, 4  # QSystemTrayIcon::ActivationReason


class Services(DesktopTestCase):
    desktop_options = dict(wm=True, tray=True, logind=True)

    def test_tray_item_tooltip_icon_and_menu(self):
        app = self.launch_fixture("--exit-code", "3")
        app.wait_for_line(r"^FIXTURE tray shown$", from_start=True)
        item = self.desktop.tray.wait_for_item(pid=app.pid)
        self.assertEqual(item.tooltip, "UILab Fixture")
        pixmaps = item.icon_pixmaps()
        self.assertTrue(pixmaps)
        width, height, data = pixmaps[0]
        self.assertEqual(len(data), width * height * 4)
        self.assertEqual(item.menu_labels(), ["Show window", "Say hello", "Quit"])

        item.click_menu("Say hello")
        app.wait_for_line(r"^FIXTURE tray action Say hello$")
        item.activate(10, 10)
        app.wait_for_line(rf"^FIXTURE tray activated {TRIGGER}$")
        item.secondary_activate()
        app.wait_for_line(rf"^FIXTURE tray activated {MIDDLE_CLICK}$")
        with self.assertRaises(AssertionError):
            item.click_menu("No such entry")

        # The program's own exit code comes back, and its item leaves the panel.
        item.click_menu("Quit")
        self.assertEqual(app.wait_exit(), 3)
        self.desktop.tray.wait_for_no_item(pid=app.pid)

    def test_one_item_per_program(self):
        first = self.launch_fixture("--caption", "First")
        second = self.launch_fixture("--caption", "Second")
        a = self.desktop.tray.wait_for_item(pid=first.pid)
        b = self.desktop.tray.wait_for_item(pid=second.pid)
        self.assertEqual((a.tooltip, b.tooltip), ("First", "Second"))
        self.assertEqual(len(self.desktop.tray.items()), 2)
        second.terminate()
        self.desktop.tray.wait_for_no_item(pid=second.pid)
        self.assertEqual(self.desktop.tray.items(), [a.item])

    def test_logind_sleep_wake_and_shutdown(self):
        logind = self.desktop.logind
        app = self.launch_fixture()
        app.wait_for_line(r"^FIXTURE inhibited$", from_start=True)
        lock = logind.wait_for_inhibitor("uilab-fixture")
        self.assertEqual((lock["what"], lock["mode"]), ("sleep:shutdown", "delay"))

        logind.prepare_for_sleep(True)
        app.wait_for_line(r"^FIXTURE sleep$")
        logind.wait_for_no_inhibitor("uilab-fixture")
        logind.prepare_for_sleep(False)
        app.wait_for_line(r"^FIXTURE woke$")
        logind.wait_for_inhibitor("uilab-fixture")

        logind.prepare_for_shutdown(True)
        app.wait_for_line(r"^FIXTURE shutdown$")
        logind.wait_for_no_inhibitor("uilab-fixture")
        self.assertEqual([name for name, _args in logind.calls() if name == "Inhibit"],
                         ["Inhibit", "Inhibit"])

    def test_lock_goes_with_the_process(self):
        app = self.launch_fixture()
        self.desktop.logind.wait_for_inhibitor("uilab-fixture")
        app.kill()
        self.desktop.logind.wait_for_no_inhibitor("uilab-fixture")

    def test_default_application_records_each_open(self):
        recorder = self.desktop.recorder
        home = self.desktop.home
        folder = os.path.join(home, "Received files")
        os.makedirs(folder)
        text_file = os.path.join(folder, "notes 1.txt")
        with open(text_file, "w") as f:
            f.write("hello\n")

        # Through the program (QDesktopServices), as a user's click would.
        app = self.launch_fixture()
        app.type_text(text_file, node=app.find("text", "Entry"))
        app.find("push button", "Open file").press()
        app.wait_for_line(r"^FIXTURE opened 1 ")
        self.assertEqual(recorder.wait_for_open(1), [text_file])

        # Folders and web links reach it too (xdg-open is what Qt calls here).
        self.desktop.tool(["xdg-open", folder])
        self.desktop.tool(["xdg-open", "https://example.invalid/help"])
        self.assertEqual(recorder.wait_for_open(3)[1:],
                         [folder, "https://example.invalid/help"])


if __name__ == "__main__":
    uilab.main()
