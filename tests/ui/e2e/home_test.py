"""The window as a user meets it: the onboarding on the first start, the tabs of both
layouts, the server error when the port is taken and its restart, Escape.

Navigation destinations are page tabs; their first action is SetFocus, so tests press
their "Press" action as a screen reader does."""

import os
import socket

import uilab
from uilab import DesktopTestCase, proc

# A store of this version that went through the onboarding (without a version the
# migration would show it again).
DONE = {"version": 3, "welcome_completed": True}
# What the tabs whose screens are built show (role, name); the others show their title.
BUILT_PAGES = {
    "Upload": ("label", "Nearby devices"),
    "Devices": ("label", "Other devices see this device as:"),
    "Settings": ("label", "Port & Discovery"),
}


class Home(DesktopTestCase):
    desktop_options = dict(wm=True, tray=False, logind=False)

    def setUp(self):
        # Every test starts as a first start unless it seeds its preferences.
        prefs = self.desktop.parcelo_home.prefs_path
        if os.path.exists(prefs):
            os.remove(prefs)

    def test_first_start_shows_the_onboarding_over_the_home_screen(self):
        app = self.launch_parcelo()
        # Each Next turns one card; a press during the turn is ignored.
        app.find("push button", "Next").press()
        app.find(None, "2 / 3")
        app.find("push button", "Next").press()
        app.find(None, "3 / 3")
        app.find("push button", "Get started").press()
        app.wait_gone("push button", "Get started")
        app.find("page tab", "Upload")
        self.assertTrue(self.desktop.parcelo_home.read_prefs()["welcome_completed"])

        # The next start shows the home screen at once.
        app.terminate()
        app = self.launch_parcelo()
        app.find("page tab", "Upload")
        self.assertFalse(app.has("push button", "Get started"))

    def test_wide_layout_reaches_all_five_tabs(self):
        app = self.launch_parcelo(prefs=DONE)
        app.resize(900, 680)
        for tab in ["Inbox", "Upload", "Devices", "Settings", "About"]:
            app.find("page tab", tab).press("Press")
            self.assertIn("selected", app.find("page tab", tab).states)
            # Each tab shows its page: a label of its screen, else its title or its own
            # pane named like the tab.
            shown = BUILT_PAGES.get(tab)
            proc.wait_until(lambda: app.has(*shown) if shown else
                            app.has("label", tab) or app.has("panel", tab), 10,
                            what=f"the {tab} page")
        # The floating button follows the tab: Devices adds a device, About has none.
        app.find("page tab", "Devices").press("Press")
        app.find("push button", "Add device")
        app.find("page tab", "About").press("Press")
        app.wait_gone("push button", "Add device")

    def test_compact_layout_has_three_tabs_and_opens_settings_and_about_as_pages(self):
        app = self.launch_parcelo(prefs=DONE)
        app.resize(600, 800)
        tabs = [n.name for n in app.find_all("page tab")]
        self.assertEqual(tabs, ["Inbox", "Upload", "Devices"])
        app.find("page tab", "Devices").press("Press")
        app.find("label", "Devices")

        app.find("push button", "Settings").press()
        app.find("label", "Settings")
        app.key("Escape")
        app.wait_gone("push button", "Close")

        app.find("push button", "Navigation bar").press()
        app.find("page tab", "About").press("Press")
        app.find("push button", "Close").press()
        app.wait_gone("push button", "Close")
        # Pages of their own leave the current tab as it was.
        self.assertIn("selected", app.find("page tab", "Devices").states)

    def test_a_hidden_start_without_a_tray_still_shows_the_window(self):
        # Nothing could bring a hidden window back without a tray icon.
        app = self.launch_parcelo("-startup", prefs=DONE)
        app.window_id(timeout=30)
        app.find("page tab", "Upload")
        self.assertTrue(app.saw_line(r"No tray to start hidden in"))

    def test_files_dropped_on_the_window_are_taken_and_the_send_tab_shows(self):
        app = self.launch_parcelo(prefs=DONE)
        app.resize(900, 680)
        app.find("page tab", "Devices").press("Press")
        path = os.path.join(self.desktop.home, "dropped report.txt")
        with open(path, "w") as f:
            f.write("figures\n")
        self.assertEqual(self.desktop.drop_files([path], onto=app.find(*BUILT_PAGES["Devices"])),
                         "copy")
        uilab.wait_until(lambda: "selected" in app.find("page tab", "Upload").states, 10,
                         what="the Send tab after the drop")

    def test_closing_the_window_or_ctrl_q_ends_the_program_in_order(self):
        # With "keep running in the background" off the close button quits (after the
        # exit announcement); Ctrl+Q always does.
        for how in ["close", "ctrl+q"]:
            with self.subTest(how=how):
                app = self.launch_parcelo(prefs={**DONE, "close_to_tray": False})
                app.window_id(timeout=30)
                if how == "close":
                    app.close_by_keyboard(lambda: not app.running, what="the program ended")
                else:
                    app.key("ctrl+q")
                self.assertEqual(app.wait_exit(10), 0)

    def test_without_a_tray_closing_to_the_tray_minimises_the_window(self):
        # Nothing could bring a hidden window back: it stays in the taskbar, minimised.
        app = self.launch_parcelo(prefs=DONE)
        window = app.window_id(timeout=30)
        app.close_by_keyboard(lambda: "_NET_WM_STATE_HIDDEN" in self.desktop.tool(
            ["xprop", "-id", str(window), "_NET_WM_STATE"]), what="the window minimised")
        self.assertTrue(app.running)

    def test_escape_closes_the_dialog_and_not_the_home_screen(self):
        app = self.launch_parcelo(prefs=DONE)
        app.resize(900, 680)
        app.find("page tab", "Devices").press("Press")
        app.find("push button", "Add device").press()
        app.find("dialog", "Add device")
        app.key("Escape")
        app.wait_gone("dialog", "Add device")
        app.key("Escape")
        app.find("page tab", "Devices")
        self.assertTrue(app.running)

    def test_a_taken_port_shows_the_error_and_restart_server_works_once_it_is_free(self):
        holder = socket.socket()
        holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        holder.bind(("0.0.0.0", 41284))
        holder.listen()
        try:
            app = self.launch_parcelo(prefs=DONE, ready=r"\[Init\] Starting the server failed")
            app.resize(900, 680)
            # The failure's text in an error snackbar, then the error entry of the panel.
            app.find("push button", "Close")
            entry = app.find("page tab", "Server Error", timeout=20)
        finally:
            holder.close()
        entry.press("Press")
        app.find("push button", "Restart Server").press()
        app.wait_for_line(r"\[Server\] Server started")
        app.find("label", "Server restarted")
        app.wait_gone("page tab", "Server Error")


if __name__ == "__main__":
    uilab.main()
