"""Pairing through the screens: two real programs with windows, each on a host of its own.
A asks from the Devices tab, B answers on its pairing request page; Escape declines and
stores nothing, a wrong address gives the lookup's message, an approval stores each side
under the other's id."""

import json
import os

import uilab
from uilab import LabTestCase
from uilab.scenes import peer, text


def paired(app_home):
    return [json.loads(entry) for entry in app_home.read_prefs().get("devices", [])]


class Pairing(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.network = uilab.Network(hosts=2)
        cls.addClassCleanup(cls.network.close)
        cls.a = cls.make_desktop(host=cls.network[0], tray=False)
        cls.b = cls.make_desktop(host=cls.network[1], tray=False)

    def launch(self, desktop, alias):
        app = desktop.launch_parcelo(prefs={"version": 3, "welcome_completed": True,
                                            "alias": alias})
        app.wait_for_line(r"\[Server\] Server started", timeout=30)
        return app

    def open_add_device(self, a):
        a.find("page tab", text("en", "devices.title")).press("Press")
        a.find("push button", text("en", "devices.addDevice")).press()
        a.find("dialog", timeout=10)

    def test_pair_through_the_screens(self):
        a = self.launch(self.a, "Alpha")
        b = self.launch(self.b, "Bravo")
        b_ip = self.network[1].ip
        title = text("en", "deviceOptions.title")

        # A taps B among the nearby devices; B's page asks, Escape declines.
        self.open_add_device(a)
        a.find("list item", "Bravo", timeout=30).press("Press")
        b.find("label", title, timeout=20)
        self.assertTrue(b.has("label", "Alpha"))
        self.assertNotIn("focused",
                         b.find("push button", text("en", "deviceOptions.approve")).states)
        b.key("Escape")
        a.find("label", text("en", "errors.pairingDeclined").format(device=peer("Bravo")),
               timeout=20)
        b.wait_gone("label", title)
        self.assertEqual(paired(self.a.parcelo_home), [])
        self.assertEqual(paired(self.b.parcelo_home), [])

        # The lookup: a wrong address gives its message, B's address pairs.
        self.open_add_device(a)
        a.find("list item", text("en", "devices.lookUpIpAddress")).press("Press")
        field = a.find("text", text("en", "deviceEdit.title"))
        a.type_text(f"{b_ip}:1", node=field)
        a.key("Return")
        a.find("label", text("en", "errors.failedToConnect"), timeout=15)
        field.click()
        a.key("ctrl+a")
        a.type_text(b_ip)
        a.key("Return")
        a.find("push button", text("en", "pairingRequest.confirm"), timeout=15).press()
        b.find("label", title, timeout=20)
        # A screen reader hears the page's question; the keyboard alone approves: Tab
        # reaches "Approve", Return presses it.
        b.find("dialog", title)
        b.tab_to(text("en", "deviceOptions.approve"), limit=8)
        b.key("Return")
        notice = text("en", "notices.pairedWith")
        b.find("label", notice.format(device=peer("Alpha")), timeout=20)
        a.find("label", notice.format(device=peer("Bravo")), timeout=20)

        ours, theirs = paired(self.a.parcelo_home), paired(self.b.parcelo_home)
        self.assertEqual([d["alias"] for d in ours], ["Bravo"])
        self.assertEqual([d["alias"] for d in theirs], ["Alpha"])
        self.assertEqual(ours[0]["pairId"], theirs[0]["id"])
        self.assertEqual(theirs[0]["pairId"], ours[0]["id"])
        # A's Devices tab lists B.
        a.find("list item", "Bravo", timeout=10)

        # A sends a file to B from the Send tab; it lands in B's receive folder.
        path = os.path.join(self.a.parcelo_home.data_home, "hello.txt")
        with open(path, "w") as f:
            f.write("hello from Alpha\n")
        a.find("page tab", text("en", "upload.title")).press("Press")
        a.find("push button", text("en", "common.add")).press()
        a.answer_file_dialog([path], title=text("en", "addFiles.title"), timeout=20)
        a.find("push button", name_re="^Bravo", timeout=20).press()
        b.find("label", text("en", "notices.receivedCount.one").format(device=peer("Alpha"), n=1),
               timeout=30)
        with open(os.path.join(self.b.parcelo_home.receive_dir, "hello.txt")) as f:
            self.assertEqual(f.read(), "hello from Alpha\n")
        # The result sheet covers the tabs until it is closed.
        a.find("dialog", "Bravo", timeout=20)
        a.key("Escape")
        a.wait_gone("dialog", "Bravo")
        a.find("page tab", text("en", "devices.title")).press("Press")

        # Unpairing on A after the confirmation.
        a.find("push button", text("en", "historyItem.delete")).press()
        a.find("push button", text("en", "common.ok")).press()
        a.wait_gone("list item", "Bravo")
        self.assertEqual(paired(self.a.parcelo_home), [])


if __name__ == "__main__":
    uilab.main()
