"""The Settings page end to end: a new port through the port and discovery dialog moves the
server (curl finds it on the new port and nothing on the old one); the autostart switch
writes and removes the login entry; a PIN set in the
password dialog refuses a paired peer's upload until the peer gives it; German chosen in
the language dialog relabels the tabs, and the dialog's export writes the German
catalogue byte for byte."""

import os

import uilab
from uilab import LabTestCase, paths, start_headless
from uilab.scenes import text

OLD_PORT = 41284
NEW_PORT = 45123


class SettingsPage(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.make_desktop_with_peer()

    def setUp(self):
        super().setUp()
        prefs = self.state.home.read_prefs()
        for key in ("password_hash", "locale"):
            prefs.pop(key, None)
        prefs["port"] = OLD_PORT
        prefs["autostart"] = False
        self.state.home.write_prefs(prefs)

    def launch(self):
        app = self.desktop.launch_parcelo()
        app.resize(900, 680)
        app.wait_for_line(rf"Server started\. \(Port: {OLD_PORT}", timeout=30)
        app.find("page tab", "Settings").press("Press")
        return app

    def answers(self, port):
        """Whether a server answers HTTPS on this host's port (curl, inside the namespace)."""
        result = self.network[0].run(
            ["curl", "-sk", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "5",
             f"https://{self.network[0].ip}:{port}/velkor/remote/info"], check=False)
        return result.returncode == 0 and result.stdout.strip() != "000"

    def test_a_new_port_moves_the_server(self):
        app = self.launch()
        self.assertTrue(self.answers(OLD_PORT))
        app.find(None, "Port & Discovery").press("Press")
        field = app.find("text", text("en", "network.port"))
        field.click()
        app.key("ctrl+a")
        app.type_text(str(NEW_PORT))
        app.key("Return")
        app.wait_gone(None, text("en", "network.mdns"))
        app.wait_for_line(rf"Server started\. \(Port: {NEW_PORT}", timeout=30)
        # The row shows the port the server now uses, and it is stored.
        app.find(None, "Port & Discovery", text_re=None)
        uilab.proc.wait_until(
            lambda: self.state.home.read_prefs().get("port") == NEW_PORT, 10, what="port stored")
        self.assertTrue(self.answers(NEW_PORT))
        self.assertFalse(self.answers(OLD_PORT))

    def test_the_autostart_switch_writes_and_removes_the_login_entry(self):
        entry = os.path.join(self.desktop.parcelo_home.config_home, "autostart",
                             "parcelo.desktop")
        app = self.launch()
        switch = app.find(None, "Autostart on system startup", showing=None)
        switch.focus()
        switch.press("Press")
        uilab.proc.wait_until(lambda: os.path.exists(entry), 20, what="the autostart entry")
        self.assertTrue(self.state.home.read_prefs().get("autostart"))
        self.assertIn("checked", app.find(None, "Autostart on system startup").states)
        switch.press("Press")
        uilab.proc.wait_until(lambda: not os.path.exists(entry), 20, what="the entry removed")
        self.assertFalse(self.state.home.read_prefs().get("autostart"))

    def send(self, name, *extra):
        peer = self.state.peers[0]
        path = os.path.join(os.path.dirname(peer.home.config_home), name)
        with open(path, "w") as f:
            f.write("hello\n")
        sender = start_headless(
            peer.host, [paths.test_peer(), "--send", f"{self.network[0].ip}:{OLD_PORT}",
                        "--file", path, *extra, "--exit"],
            env={**peer.home.env(), "XDG_RUNTIME_DIR": peer.home.data_home}, name="sender")
        sender.wait_exit(60)
        return sender

    def test_a_pin_refuses_uploads_until_the_peer_gives_it(self):
        app = self.launch()
        app.find(None, "Password").press("Press")
        app.find(None, "Lock Inbox").press("Press")
        app.type_text("2468", node=app.find("password text"))
        app.key("Return")
        app.wait_gone(None, "Lock Inbox")
        prefs = uilab.proc.wait_until(
            lambda: (lambda p: p if p.get("password_hash") else None)(
                self.state.home.read_prefs()), 10, what="the PIN stored")
        # Only the digest is stored, never the PIN.
        self.assertEqual(len(prefs["password_hash"]), 40)
        self.assertNotIn("2468", open(self.state.home.prefs_path).read())
        app.find(None, "Password", text_re=None)

        refused = self.send("refused.txt")
        self.assertTrue(refused.saw_line(r"PEER prompt password first=true pin=true"),
                        "\n".join(refused.lines()[-20:]))
        self.assertFalse(os.path.exists(os.path.join(self.state.home.receive_dir, "refused.txt")))

        accepted = self.send("accepted.txt", "--password", "2468")
        self.assertEqual(accepted.exit_code, 0, "\n".join(accepted.lines()[-20:]))
        uilab.proc.wait_until(
            lambda: os.path.exists(os.path.join(self.state.home.receive_dir, "accepted.txt")),
            20, what="the file received")

    def test_german_relabels_the_tabs_and_the_export_is_the_catalogue(self):
        app = self.launch()
        row = app.find(None, "Language", showing=None)
        row.focus()  # scrolls the page to it
        row.press("Press")
        app.find("radio button", "Deutsch").press("Press")
        app.wait_gone("radio button", "Deutsch")
        for key in ["inbox.title", "upload.title", "devices.title", "settings.title",
                    "about.title"]:
            app.find("page tab", text("de", key))
        self.assertEqual(self.state.home.read_prefs().get("locale"), "de")

        app.find(None, text("de", "settings.languageTitle"), showing=None).press("Press")
        app.find(None, text("de", "languagePage.editTranslation")).press()
        target = os.path.join(self.desktop.data_home, "Parcelo (de).json")
        app.answer_file_dialog(target, title=text("de", "languagePage.editTranslation"))
        uilab.proc.wait_until(lambda: os.path.exists(target), 10, what="the export written")
        with open(os.path.join(paths.SOURCE_DIR, "assets", "i18n", "de.json"), "rb") as f:
            asset = f.read()
        with open(target, "rb") as f:
            self.assertEqual(f.read(), asset)


if __name__ == "__main__":
    uilab.main()
