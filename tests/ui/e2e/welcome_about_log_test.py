"""The welcome page, the About tab and the Network Log & Info page as a user meets them:
the language chosen on the welcome page, the build's version, the log lines of a peer in
another namespace, and the reset of the stored data."""

import os
import re

import uilab
from uilab import LabTestCase, paths, start_headless
from uilab.scenes import text
from uilab.state import PreparedState

DONE = {"version": 3, "welcome_completed": True}


def build_version():
    with open(os.path.join(paths.SOURCE_DIR, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(Parcelo VERSION ([0-9.]+)", f.read()).group(1)


def snapshot(folder, skip):
    """Every entry below folder (except the skipped folders) with its kind, size and time;
    folders by kind only, as removing an entry changes the time of the folder that held it.
    The toolkit's cache (compiled QML, written as the program first shows a view) is not
    stored data and is left out."""
    seen = {}
    skip = set(skip) | {os.path.join(folder, ".cache")}
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if os.path.join(root, d) not in skip]
        for name in dirs + files:
            path = os.path.join(root, name)
            st = os.lstat(path)
            seen[os.path.relpath(path, folder)] = (
                (st.st_mode,) if name in dirs else (st.st_mode, st.st_size, st.st_mtime_ns))
    return seen


class WelcomeAboutLog(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.make_desktop_with_peer(prepare=False)

    def open_network_log(self, app):
        app.find("page tab", "Settings").press("Press")
        row = app.find(None, text("en", "settings.networkLog"), showing=None)
        row.focus()
        row.press("Press")
        app.find("page tab", text("en", "networkLog.logTab"))

    def test_welcome_follows_the_language_chosen_on_it(self):
        home = self.desktop.parcelo_home
        if os.path.exists(home.prefs_path):
            os.remove(home.prefs_path)
        app = self.desktop.launch_parcelo()
        app.find("push button", "Next")
        app.find("combo box", "Language").click()
        app.find(None, "Deutsch").click()
        # Every text of the page follows at once; the card stays.
        app.find("push button", "Weiter").press()
        app.find(None, "2 / 3")
        app.find("label", text("de", "welcome.title"), showing=None)
        app.find("push button", "Weiter").press()
        app.find(None, "3 / 3")
        app.find("push button", "Los geht's").press()
        app.find("page tab", text("de", "upload.title"))
        prefs = home.read_prefs()
        self.assertEqual(prefs["locale"], "de")
        self.assertTrue(prefs["welcome_completed"])

    def test_about_shows_the_builds_version(self):
        app = self.desktop.launch_parcelo(prefs=DONE)
        app.resize(900, 680)
        app.find("page tab", "About").press("Press")
        app.find("label", f"Version: {build_version()}")
        app.find("push button", "Licenses").press()
        app.find("list item", "OpenSSL").click()
        app.find("text", text_re=r"Apache License")

    def test_log_shows_a_peers_announcements_and_reset_removes_only_the_stored_data(self):
        state = PreparedState(self.desktop, [self.network[1]]).prepare()
        app = self.desktop.launch_parcelo(prefs=DONE)
        app.wait_for_line(r"\[Server\] Server started", timeout=30)
        app.resize(900, 680)
        # The peer: the program itself, headless, in the other namespace; it announces
        # itself by multicast when it starts.
        peer = state.peers[0]
        peer_app = start_headless(
            peer.host, [paths.parcelo()],
            env={**peer.home.env(), "XDG_RUNTIME_DIR": peer.home.data_home,
                 "QT_QPA_PLATFORM": "offscreen"}, name="peer")
        self.addCleanup(peer_app.terminate)
        peer_ip = re.escape(self.network[1].ip)

        self.open_network_log(app)
        line = app.find(None, name_re=rf"^\[\d\d:\d\d:\d\d\] \[UDP\] Announcement from .*{peer_ip}",
                        timeout=20).name
        first = app.find_all(None, name_re=r"^\[\d\d:\d\d:\d\d\] ")[0].name
        # Clear empties the log; the program keeps logging, so new lines may follow at once,
        # but none of the old ones stays.
        app.find("push button", text("en", "networkLog.clear")).press()
        app.wait_gone(None, line)
        app.wait_gone(None, first)

        # Reset: only the program's preferences, key and received files go.
        home = state.home
        own = [os.path.join(home.config_home, "Parcelo"), home.receive_dir]
        self.assertTrue(os.path.exists(home.prefs_path))
        before = snapshot(self.desktop.home, own)
        app.find("page tab", text("en", "networkLog.infoTab")).press("Press")
        # Below the facts: a screen reader reaches it without scrolling.
        app.find("push button", text("en", "networkLog.reset"), showing=None).press()
        app.find("push button", "OK").press()
        self.assertEqual(app.wait_exit(20), 0)
        self.assertFalse(os.path.exists(own[0]))
        self.assertFalse(os.path.exists(own[1]))
        after = snapshot(self.desktop.home, own)
        changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
        self.assertEqual(changed, [])


if __name__ == "__main__":
    uilab.main()
