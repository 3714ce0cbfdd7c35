"""The receiving side's notices on the window, in the program's language: a paired peer in
another namespace sends a file, and the snackbar names the sender and the count."""

import os

import uilab
from uilab import LabTestCase, paths, start_headless
from uilab.scenes import peer, text


class ReceiveNotices(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.make_desktop_with_peer()

    def send_file(self, name, content):
        peer = self.state.peers[0]
        path = os.path.join(os.path.dirname(peer.home.config_home), name)
        with open(path, "w") as f:
            f.write(content)
        sender = start_headless(
            peer.host, [paths.test_peer(), "--send", f"{self.network[0].ip}:41284", "--file",
                        path, "--exit"],
            env={**peer.home.env(), "XDG_RUNTIME_DIR": peer.home.data_home}, name="sender")
        self.assertEqual(sender.wait_exit(60), 0, "\n".join(sender.lines()[-20:]))

    def test_files_from_a_paired_peer_are_announced_in_the_programs_language(self):
        for language, file_name in [("en", "notes.txt"), ("de", "notizen.txt")]:
            with self.subTest(language=language):
                self.state.home.update_prefs(locale=language)
                app = self.desktop.launch_parcelo()
                app.wait_for_line(r"\[Server\] Server started", timeout=30)
                self.send_file(file_name, "hello\n")
                sender = self.state.peers[0].name
                notice = text(language, "notices.receivedCount.one").format(device=peer(sender), n=1)
                app.find("label", notice, timeout=20)
                self.assertTrue(os.path.exists(os.path.join(self.state.home.receive_dir,
                                                            file_name)))
                app.terminate()


if __name__ == "__main__":
    uilab.main()
