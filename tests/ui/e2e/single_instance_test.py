"""One instance per preferences folder: three starts of the real program with windows at the
same moment (a double click on the launcher, and one more) on one home. One becomes the
instance; the others end with 0 without a window. A peer pairs with the instance and sends
it a file, its window is moved, and after the quit the preferences still hold the pairing
and the received file's entry: nothing the other starts did overwrote them."""

import json
import os
import time

import uilab
from uilab import LabTestCase, paths, start_headless
from uilab.scenes import peer, text
from uilab.state import Home

PEER_NAME = "Lab Peer"


class OneInstancePerPreferences(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.make_desktop_with_peer(prepare=False)

    def peer_home(self):
        root = os.path.join(os.path.dirname(self.desktop.root), "lab-peer")
        home = Home(os.path.join(root, "config"), os.path.join(root, "data"))
        home.update_prefs(alias=PEER_NAME, welcome_completed=True, version=3)
        return home

    def run_peer(self, home, args, name):
        env = {**home.env(), "XDG_RUNTIME_DIR": home.data_home}
        return start_headless(self.network[1], [paths.test_peer(), *args, "--exit"], env=env,
                              name=name)

    def test_concurrent_starts_leave_one_instance_whose_store_survives(self):
        home = self.desktop.parcelo_home
        home.update_prefs(version=3, welcome_completed=True, alias="Desk")
        starts = [self.desktop.launch_parcelo() for _ in range(3)]

        # Two end by themselves, with 0; one goes on and serves.
        deadline = time.monotonic() + 60
        while sum(s.exit_code is not None for s in starts) < 2 and time.monotonic() < deadline:
            time.sleep(0.1)
        ended = [s for s in starts if s.exit_code is not None]
        running = [s for s in starts if s.exit_code is None]
        self.assertEqual(len(ended), 2, "exactly one start goes on")
        for start in ended:
            self.assertEqual(start.exit_code, 0)
            self.assertTrue(start.saw_line(r"\[Init\] Parcelo already runs on the preferences"))
            self.assertFalse(start.saw_line(r"Starting server"))
        app = running[0]
        app.wait_for_line(r"\[Server\] Server started", timeout=30, from_start=True)
        app.window_id(timeout=30)
        self.assertFalse(app.saw_line(r"address already in use"))

        # A peer pairs with the instance: its page asks, Approve stores the pairing.
        peer_home = self.peer_home()
        target = f"{self.network[0].ip}:41284"
        pairing = self.run_peer(peer_home, ["--pair", target], "pairing-peer")
        app.find("push button", text("en", "deviceOptions.approve"), timeout=30).press()
        self.assertEqual(pairing.wait_exit(60), 0, "\n".join(pairing.lines()[-20:]))
        app.find("label", text("en", "notices.pairedWith").format(device=peer(PEER_NAME)),
                 timeout=20)

        # It sends a file; the entry lands in the history.
        source = os.path.join(os.path.dirname(peer_home.config_home), "hello.txt")
        with open(source, "w") as f:
            f.write("hello\n")
        sending = self.run_peer(peer_home, ["--send", target, "--file", source], "sending-peer")
        self.assertEqual(sending.wait_exit(60), 0, "\n".join(sending.lines()[-20:]))
        app.find("label", text("en", "notices.receivedCount.one").format(device=peer(PEER_NAME),
                                                                         n=1), timeout=30)

        # The window moves (its place is stored), then the instance quits.
        x, y = app.geometry()[:2]
        app.move(x + 40, y + 30)
        self.assertEqual(app.terminate(timeout=10), 0)

        prefs = home.read_prefs()
        devices = [json.loads(d) for d in prefs.get("devices", [])]
        self.assertEqual([d["alias"] for d in devices], [PEER_NAME])
        files = [json.loads(f) for f in prefs.get("files", [])]
        self.assertEqual([f["fileName"] for f in files], ["hello.txt"])
        self.assertEqual(prefs["alias"], "Desk")
        with open(os.path.join(home.receive_dir, "hello.txt")) as f:
            self.assertEqual(f.read(), "hello\n")


if __name__ == "__main__":
    uilab.main()
