"""The Send tab end to end: two files picked through the file picker reach a paired peer
in another namespace. The transfer shows in the peer's tile, the result sheet appears, and
"Clear Uploaded Files" empties the selection; the peer holds both files intact."""

import hashlib
import os
import re

import uilab
from uilab import LabTestCase
from uilab.scenes import text
from uilab.state import PreparedState

FILE_SIZE = 96 * 1024 * 1024


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


class SendTab(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.network = uilab.Network(hosts=2)
        cls.addClassCleanup(cls.network.close)
        # The link to the peer carries ~30 MB/s, so the transfer runs for seconds and its
        # tile can be read while it does, however fast this machine moves bytes.
        sender = cls.network[0]
        sender.run(["tc", "qdisc", "add", "dev", sender.interface, "root", "tbf",
                    "rate", "240mbit", "burst", "256kb", "latency", "50ms"])
        cls.desktop = cls.make_desktop(host=cls.network[0], wm=True, tray=False)
        cls.state = PreparedState(cls.desktop, [cls.network[1]]).prepare()
        folder = os.path.join(cls.desktop.home, "Documents")
        os.makedirs(folder, exist_ok=True)
        cls.files = []
        for name in ("first part.bin", "second part.bin"):
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                for _ in range(FILE_SIZE // (1 << 20)):
                    f.write(os.urandom(1 << 20))
            cls.files.append(path)

    def test_pick_send_watch_and_clear(self):
        self.state.start_peers()
        self.addCleanup(self.state.stop_peers)
        peer = self.state.peers[0]
        app = self.desktop.launch_parcelo()
        app.wait_for_line(r"\[Server\] Server started", timeout=30)

        # The empty selection is one big "Add" button: the file picker, two files.
        app.find("push button", text("en", "common.add"), timeout=20).press()
        app.answer_file_dialog(self.files, title=text("en", "addFiles.title"))
        summary = re.escape("2 files • ")
        app.find("label", name_re=f"^{summary}", timeout=20)

        # The peer's tile: a tap sends (here Tab and Return, the keyboard alone); the tile
        # shows the transfer while it runs.
        app.find("push button", name_re=f"^{re.escape(peer.name)}, ", timeout=30)
        app.tab_to(name_re=f"^{re.escape(peer.name)}, ")
        app.key("Return")
        app.find("push button", name_re=f"^{re.escape(peer.name)}, .*(Uploading|part\\.bin).*%",
                 timeout=30)

        # The result sheet; its button clears the sent selection.
        clear = app.find("push button", text("en", "upload.clearUploadedFiles"), timeout=120)
        # The sheet is named by the receiving device, as its title.
        app.find("dialog", peer.name)
        app.find("label", "2 files uploaded successfully")
        clear.press()
        app.wait_gone("push button", text("en", "upload.clearUploadedFiles"))
        app.find("push button", text("en", "common.add"))
        self.assertFalse(app.find_all("label", name_re=f"^{summary}"))

        for path in self.files:
            received = os.path.join(peer.home.receive_dir, os.path.basename(path))
            self.assertTrue(os.path.exists(received), received)
            self.assertEqual(digest(received), digest(path))


if __name__ == "__main__":
    uilab.main()
