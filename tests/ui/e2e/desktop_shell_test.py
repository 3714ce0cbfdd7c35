"""The program as a desktop citizen: its tray icon and menu on a StatusNotifier host, the
close button with and without close-to-tray, the front-most test against another window,
the window's place across a restart, launch at login, and systemd-logind's sleep, wake
and shutdown. A peer in another namespace hears the exit announcements."""

import os

import uilab
from uilab import LabTestCase, paths, start_headless

DONE = {"version": 3, "welcome_completed": True}

# What a peer in another namespace hears: every datagram of the discovery group.
LISTENER = r"""
import socket, struct, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("", 41284))
s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
             struct.pack("4s4s", socket.inet_aton("224.0.0.192"), socket.inet_aton(sys.argv[1])))
print("LISTENING", flush=True)
while True:
    data, sender = s.recvfrom(65536)
    print("HEARD", sender[0], data.decode("utf-8", "replace").replace("\n", " "), flush=True)
"""


class DesktopShell(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.network = uilab.Network(hosts=2)
        cls.addClassCleanup(cls.network.close)
        cls.desktop = cls.make_desktop(host=cls.network[0], wm=True, tray=True, logind=True)

    def setUp(self):
        self.desktop.parcelo_home.update_prefs(close_to_tray=True, autostart=False, locale="en",
                                               theme_mode="system")
        self.peer = start_headless(self.network[1], ["/usr/bin/python3", "-c", LISTENER, self.network[1].ip],
                                   name="listener")
        self.addCleanup(self.peer.terminate)
        self.peer.wait_for_line(r"^LISTENING", timeout=10)

    def launch(self, *args, **prefs):
        app = self.desktop.launch_parcelo(args, prefs={**DONE, **prefs})
        return app

    def peer_hears_exit(self):
        me = self.network[0].ip
        self.peer.wait_for_line(rf"^HEARD {me} \S*exit", timeout=10)

    def is_shown(self, app):
        return bool(app.windows())

    def test_tray_menu_shows_the_window_and_quits_with_the_exit_announcement(self):
        app = self.launch("-startup")
        item = self.desktop.tray.wait_for_item(pid=app.pid, timeout=30)
        self.assertEqual(item.tooltip, "Parcelo")
        self.assertEqual(item.menu_labels(), ["Show Parcelo", "Quit"])
        width, height, data = item.icon_pixmaps()[0]
        self.assertEqual(len(data), width * height * 4)
        app.wait_for_line(r"\[Server\] Server started", timeout=30)
        # Started hidden: only the icon shows that it runs.
        self.assertFalse(self.is_shown(app))

        item.click_menu("Show Parcelo")
        app.window_id(timeout=10)
        app.find("page tab", "Upload")

        item.click_menu("Quit")
        self.assertEqual(app.wait_exit(10), 0)
        self.desktop.tray.wait_for_no_item(pid=app.pid)
        self.peer_hears_exit()

    def test_the_menu_follows_the_language_with_one_icon(self):
        app = self.launch(locale="de")
        item = self.desktop.tray.wait_for_item(pid=app.pid, timeout=30)
        self.assertEqual(item.menu_labels(), ["Parcelo anzeigen", "Beenden"])
        self.assertEqual(len(self.desktop.tray.items_of(app.pid)), 1)

    def test_close_to_tray_hides_and_a_click_brings_the_window_back_then_off_quits(self):
        app = self.launch()
        item = self.desktop.tray.wait_for_item(pid=app.pid, timeout=30)
        app.window_id(timeout=30)
        app.close_by_keyboard(lambda: not self.is_shown(app), what="the window hidden")
        self.assertTrue(app.running)
        self.assertEqual(self.desktop.tray.items_of(app.pid), [item.item])

        # A left click on the icon: the hidden window comes back in front.
        item.activate(5, 5)
        app.window_id(timeout=10)
        uilab.wait_until(lambda: app.focused(), 10, what="the window focused")
        # In front: the next click hides it.
        item.activate(5, 5)
        uilab.wait_until(lambda: not self.is_shown(app), 30, what="the window hidden by a click")

        # Close-to-tray off: closing quits.
        item.activate(5, 5)
        app.window_id(timeout=10)
        app.find("page tab", "Upload")
        self.desktop.parcelo_home.update_prefs(close_to_tray=False)
        app.terminate()
        app = self.launch(close_to_tray=False)
        app.window_id(timeout=30)
        app.close_by_keyboard(lambda: not app.running, what="the program ended")
        self.assertEqual(app.wait_exit(10), 0)

    def test_a_covered_window_is_brought_forward_not_hidden(self):
        app = self.launch()
        item = self.desktop.tray.wait_for_item(pid=app.pid, timeout=30)
        ours = app.window_id(timeout=30)
        app.ensure_focus()
        # Another program's window covers ours.
        other = self.desktop.launch([paths.fixture(), "--caption", "Covering window", "--no-tray"],
                                    name="uilab-fixture")
        other.wait_for_line(r"^FIXTURE ready", timeout=20)
        cover = other.window_id(timeout=20)
        self.desktop.xdotool("windowactivate", str(cover))
        uilab.wait_until(lambda: self.top_window() == cover, 10, what="the fixture in front")
        item.activate(5, 5)
        uilab.wait_until(lambda: self.top_window() == ours, 10, what="ours in front again")
        self.assertTrue(self.is_shown(app))

    def top_window(self):
        out = self.desktop.tool(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
        ids = [int(x.strip(), 16) for x in out.split("#", 1)[1].split(",")]
        return ids[-1] if ids else None

    def test_the_window_comes_back_where_it_was(self):
        app = self.launch()
        app.window_id(timeout=30)
        app.resize(700, 560)
        app.move(120, 90)
        app.wait_for_line(r"\[Server\] Server started", timeout=30)
        uilab.wait_until(lambda: self.stored_geometry() == (120, 90, 700, 560), 10,
                         what="the geometry stored")
        app.terminate()
        app = self.launch()
        app.window_id(timeout=30)
        x, y, w, h = app.geometry()
        self.assertEqual((x, y, w, h), (120, 90, 700, 560))
        app.screenshot(os.path.join(self.artifacts_dir(), "restored.png"))

    def stored_geometry(self):
        import json
        text = self.desktop.parcelo_home.read_prefs().get("window_dimensions")
        if not text:
            return None
        g = json.loads(text)
        return (round(g["x"]), round(g["y"]), round(g["width"]), round(g["height"]))

    def test_the_frame_follows_the_theme_and_shows_the_icon(self):
        for mode in ["dark", "light"]:
            with self.subTest(mode=mode):
                app = self.launch(theme_mode=mode)
                window = app.window_id(timeout=30)
                uilab.wait_until(lambda: f'"{mode}"' in self.desktop.tool(
                    ["xprop", "-id", str(window), "_GTK_THEME_VARIANT"]), 10,
                    what=f"the {mode} frame")
                # The window manager and taskbar show the program's icon.
                icon = self.desktop.tool(["xprop", "-id", str(window), "-len", "8", "_NET_WM_ICON"])
                app.terminate()
                self.assertIn("Icon (256 x 256)", icon)

    def test_launch_at_login_writes_and_removes_the_autostart_entry(self):
        entry = os.path.join(self.desktop.parcelo_home.config_home, "autostart",
                             "parcelo.desktop")
        app = self.launch(autostart=True)
        uilab.wait_until(lambda: os.path.exists(entry), 30, what="the autostart entry")
        with open(entry) as f:
            text = f.read()
        self.assertIn("\nExec=", text)
        exec_line = [line for line in text.splitlines() if line.startswith("Exec=")][0]
        self.assertTrue(exec_line.endswith(" -startup"), exec_line)
        app.terminate()
        app = self.launch(autostart=False)
        uilab.wait_until(lambda: not os.path.exists(entry), 30, what="the entry removed")
        app.terminate()

    def test_sleep_announces_before_the_lock_goes_and_wake_rescans_and_shutdown_quits(self):
        logind = self.desktop.logind
        app = self.launch()
        app.wait_for_line(r"\[Server\] Server started", timeout=30)
        lock = logind.wait_for_inhibitor("Parcelo", timeout=20)
        self.assertEqual((lock["what"], lock["mode"]), ("sleep:shutdown", "delay"))

        logind.prepare_for_sleep(True)
        app.wait_for_line(r"Exit announcement sent before sleep")
        app.wait_for_line(r"Sleep lock released")
        logind.wait_for_no_inhibitor("Parcelo")
        self.peer_hears_exit()

        logind.prepare_for_sleep(False)
        logind.wait_for_inhibitor("Parcelo")
        app.wait_for_line(r"Woke up: network read again and devices scanned", timeout=20)

        logind.prepare_for_shutdown(True)
        app.wait_for_line(r"Exit announcement sent, quitting")
        self.assertEqual(app.wait_exit(10), 0)
        logind.wait_for_no_inhibitor("Parcelo")
        self.peer_hears_exit()


if __name__ == "__main__":
    uilab.main()
