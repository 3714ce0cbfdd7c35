"""The Inbox as a user meets it: a paired peer in another namespace sends three files;
the Inbox lists them unread under the sender's chip; opening one hands the stored file to
the desktop's default application; saving copies it where the user chose; deleting removes
the stored file; and cancelling a running transfer from the Inbox stops the sender."""

import os
import re

import uilab
from uilab import LabTestCase, paths, proc, start_headless


class Inbox(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.make_desktop_with_peer()

    def start_sender(self, *files):
        peer = self.state.peers[0]
        argv = [paths.test_peer(), "--send", f"{self.network[0].ip}:41284", "--exit"]
        for f in files:
            argv += ["--file", f]
        return start_headless(peer.host, argv,
                              env={**peer.home.env(), "XDG_RUNTIME_DIR": peer.home.data_home},
                              name="sender")

    def peer_file(self, name, content=None, size=None):
        folder = os.path.join(os.path.dirname(self.state.peers[0].home.config_home), "outbox")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            if size is not None:
                f.truncate(size)  # sparse: large on the wire, nothing on the disk
            else:
                f.write(content)
        return path

    def test_receive_open_save_delete_and_cancel(self):
        home = self.state.home
        # Start from an empty Inbox, in list view.
        for name in os.listdir(home.receive_dir):
            os.remove(os.path.join(home.receive_dir, name))
        home.update_prefs(files=[], grid_view=False)
        app = self.desktop.launch_parcelo()
        app.wait_for_line(r"\[Server\] Server started", timeout=30)
        app.find("page tab", "Inbox").press("Press")

        names = ["alpha.txt", "beta.txt", "gamma.txt"]
        sender = self.start_sender(*[self.peer_file(n, f"{n} content\n".encode()) for n in names])
        self.assertEqual(sender.wait_exit(60), 0, "\n".join(sender.lines()[-20:]))

        # Three unread rows under the sender's chip, which counts them.
        peer_name = self.state.peers[0].name
        for n in names:
            app.find("list item", n, timeout=20)
        # The chips are made anew when the counts change: look the chip up each time.
        def chip_count():
            return app.find("push button", peer_name).description
        proc.wait_until(lambda: chip_count() == "3", 10,
                        what="the sender's chip counting 3 unread files")

        # Opening hands the stored file to the default application and marks it read.
        app.find("list item", "beta.txt").press("Press")
        opened = self.desktop.recorder.wait_for_open(1, timeout=20)
        self.assertEqual(opened[0], os.path.join(home.receive_dir, "beta.txt"))
        proc.wait_until(lambda: chip_count() == "2", 10,
                        what="the chip counting 2 after opening one")

        # Saving a copy where the user chose.
        target_dir = os.path.join(self.desktop.root, "saved")
        os.makedirs(target_dir)
        app.find("push button", "Menu: gamma.txt").press()
        app.find("menu item", "Save").press("Press")
        app.answer_file_dialog([os.path.join(target_dir, "copy.txt")])
        proc.wait_until(lambda: os.path.exists(os.path.join(target_dir, "copy.txt")), 10,
                        what="the saved copy")
        with open(os.path.join(target_dir, "copy.txt")) as f:
            self.assertEqual(f.read(), "gamma.txt content\n")

        # Deleting removes the row and the stored file.
        app.find("push button", "Menu: alpha.txt").press()
        app.find("menu item", "Delete").press("Press")
        app.wait_gone("list item", "alpha.txt")
        proc.wait_until(lambda: not os.path.exists(os.path.join(home.receive_dir, "alpha.txt")),
                        10, what="the stored file deleted")
        self.assertTrue(os.path.exists(os.path.join(home.receive_dir, "gamma.txt")))

        # A large transfer, cancelled from the Inbox: the sender learns it and nothing of
        # it stays here.
        sender = self.start_sender(self.peer_file("huge.bin", size=8 << 30))
        tile = app.find("push button", name_re=re.escape(peer_name) + ", ", timeout=30)
        tile.press()
        app.find("push button", "Cancel Upload", timeout=10).press()
        sender.wait_for_line(r"^PEER notice .*Upload canceled", timeout=30)
        app.wait_gone("push button", name_re=re.escape(peer_name) + ", ", timeout=10)

        def leftovers():
            return [n for n in os.listdir(home.receive_dir) if "huge" in n]
        proc.wait_until(lambda: not leftovers(), 10, what="no partial file left")
        sender.wait_exit(30)
        app.terminate()


if __name__ == "__main__":
    uilab.main()
