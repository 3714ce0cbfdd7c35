"""Whole journeys with the keyboard alone (real keys through xdotool; no pointer, no
accessible actions), read back through the accessibility bus as a screen reader follows
them: pairing by address from the Add device dialog, adding files and sending them to the
new peer, the paired devices list (open one, reorder it twice, delete them all) and the
end of the onboarding. After every step a control that keys act on holds the focus, never
one that was removed or that an open dialog covers, and where it goes is where the user
is: the page's first control, the row that took a removed row's place, or the control
that opened what closed."""

import json
import os
import re

import uilab
from uilab import LabTestCase
from uilab.focus import focused_control
from uilab.scenes import peer, text
from uilab.state import favorite

DONE = {"version": 3, "welcome_completed": True}
ADD = text("en", "common.add")


def paired(home):
    return [json.loads(entry) for entry in home.read_prefs().get("devices", [])]


def paired_names(home):
    return [d.get("editedAlias") or d["alias"] for d in paired(home)]


class KeyboardJourneys(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.network = uilab.Network(hosts=2)
        cls.addClassCleanup(cls.network.close)
        cls.a = cls.make_desktop(host=cls.network[0], tray=False)
        cls.b = cls.make_desktop(host=cls.network[1], tray=False)

    def launch(self, desktop, alias=None, **prefs):
        home = desktop.parcelo_home
        if os.path.exists(home.prefs_path):
            os.remove(home.prefs_path)
        if alias:
            prefs["alias"] = alias
        app = desktop.launch_parcelo(prefs={**DONE, **prefs})
        app.resize(900, 680)
        app.wait_for_line(r"\[Server\] Server started", timeout=30)
        return app

    def focus_on(self, app, role, name=None, name_re=None, timeout=10):
        """Waits until the focused control has this role and name; returns it."""
        seen = []

        def look():
            try:
                node = focused_control(app, timeout=0.5)
            except AssertionError as e:
                seen.append(str(e))
                return None
            seen.append(repr(node))
            if node.role == role and (name is None or node.name == name) and \
                    (name_re is None or re.search(name_re, node.name)):
                return node
            return None

        try:
            return uilab.wait_until(look, timeout)
        except TimeoutError:
            self.fail(f"the focus never reached [{role}] {name or name_re!r}; "
                      f"last: {seen[-1] if seen else 'nothing'}")

    def step(self, app, *keys):
        """Presses keys; afterwards a control that keys act on has the focus."""
        app.key(*keys)
        return focused_control(app)

    def tab_to(self, app, name=None, name_re=None, key="Tab", limit=30):
        """Tab (or key) until the focused control has this name; returns it."""
        node = app.tab_to(name=name, name_re=name_re, key=key, limit=limit)
        focused_control(app)
        return node

    def open_tab(self, app, name):
        """Shift+Tab to the navigation's entry, Return."""
        self.tab_to(app, name, key="shift+Tab")
        self.step(app, "Return")

    def test_pair_by_address_add_files_and_send(self):
        a = self.launch(self.a, "Alpha")
        b = self.launch(self.b, "Bravo")
        b_ip = self.network[1].ip

        # A normal start puts the focus on the page's first control: the Send tab's Add.
        for app in (a, b):
            self.focus_on(app, "push button", ADD)

        # Devices, "Add device": its rows take the focus, "Look up IP address" opens the
        # address dialog with the focus in its field.
        self.open_tab(a, text("en", "devices.title"))
        a.find("push button", text("en", "deviceMenu.editName"))
        self.tab_to(a, text("en", "devices.addDevice"))
        self.step(a, "Return")
        a.find("dialog", text("en", "devices.addDevice"))
        # Tab goes through the dialog as it reads, the title row's Refresh first; Up and
        # Down move between its rows.
        a.find("list item", "Bravo", timeout=30)
        look_up = text("en", "devices.lookUpIpAddress")
        order = [self.step(a, "Tab").name for _ in range(4)]
        self.assertEqual(order, [text("en", "upload.refresh"), "Bravo", look_up,
                                 text("en", "common.cancel")])
        self.tab_to(a, look_up, limit=4)
        self.step(a, "Up")
        self.focus_on(a, "list item", "Bravo")
        self.step(a, "Down")
        self.focus_on(a, "list item", look_up)
        self.step(a, "Return")
        a.find("dialog", text("en", "deviceEdit.title"))
        self.focus_on(a, "text", text("en", "deviceEdit.title"))
        a.desktop.type_text(b_ip)
        self.step(a, "Return")

        # The question before the request: Return confirms it.
        a.find("push button", text("en", "pairingRequest.confirm"), timeout=15)
        self.step(a, "Return")

        # B answers on its pairing page with the keyboard; when the page closes the focus
        # is where it was before, on a control of the page below.
        title = text("en", "deviceOptions.title")
        b.find("dialog", title, timeout=20)
        focused_control(b)
        self.tab_to(b, text("en", "deviceOptions.approve"), limit=8)
        b.key("Return")
        notice = text("en", "notices.pairedWith")
        b.find("label", notice.format(device=peer("Alpha")), timeout=20)
        a.find("label", notice.format(device=peer("Bravo")), timeout=20)
        b.wait_gone("dialog", title)
        self.focus_on(b, "push button", ADD)

        # On A the focus is back on the control that opened the dialogs.
        self.focus_on(a, "push button", text("en", "devices.addDevice"))
        self.assertEqual(paired_names(self.a.parcelo_home), ["Bravo"])
        a.find("list item", "Bravo")

        # Files through the file dialog: the Add card is replaced by the selection, and
        # the focus goes to the selection that took its place.
        path = os.path.join(self.a.parcelo_home.data_home, "hello.txt")
        with open(path, "w") as f:
            f.write("hello from Alpha\n")
        self.open_tab(a, text("en", "upload.title"))
        self.tab_to(a, ADD)
        a.key("Return")
        a.answer_file_dialog([path], title=text("en", "addFiles.title"), timeout=20)
        summary = a.find("label", name_re="^1 file • ", timeout=20)
        node = self.focus_on(a, "push button", text("en", "upload.showMore"))
        # The selection's own "Show more" (it expands the list), in its summary's row.
        centre = lambda extents: extents[1] + extents[3] / 2
        self.assertLess(abs(centre(node.extents) - centre(summary.extents)), 24, node.extents)

        # Tab follows the picture: the device's tile comes before the list's "Show more"
        # below it.
        tile = re.escape("Bravo") + ", "
        tile_y = a.find("push button", name_re=f"^{tile}", timeout=30).extents[1]
        passed = []
        for _ in range(12):
            node = self.step(a, "Tab")
            if re.match(tile, node.name):
                break
            passed.append(node)
        else:
            self.fail(f"Tab never reached Bravo's tile: {passed}")
        self.assertEqual([n for n in passed if n.extents[1] > tile_y], [])
        below = self.step(a, "Tab")
        self.assertEqual(below.name, text("en", "upload.showMore"))
        self.assertGreater(below.extents[1], tile_y)
        self.tab_to(a, name_re=f"^{tile}", key="shift+Tab", limit=3)

        # Return sends; the result sheet takes the focus, Escape gives it back to the tile.
        self.step(a, "Return")
        b.find("label", text("en", "notices.receivedCount.one").format(device=peer("Alpha"), n=1),
               timeout=30)
        a.find("push button", text("en", "upload.clearUploadedFiles"), timeout=60)
        focused_control(a)
        self.step(a, "Escape")
        a.wait_gone("push button", text("en", "upload.clearUploadedFiles"))
        self.focus_on(a, "push button", name_re=f"^{tile}")
        with open(os.path.join(self.b.parcelo_home.receive_dir, "hello.txt")) as f:
            self.assertEqual(f.read(), "hello from Alpha\n")

    def test_paired_devices_list(self):
        names = ["Alpha", "Bravo", "Charlie"]
        devices = [json.dumps(favorite(f"{i + 1:02x}" * 32, f"10.250.0.{i + 1}", name,
                                       f"own-{i}", f"their-{i}"))
                   for i, name in enumerate(names)]
        home = self.a.parcelo_home
        app = self.launch(self.a, devices=devices)
        self.focus_on(app, "push button", ADD)
        self.open_tab(app, text("en", "devices.title"))

        # Each row is a Tab stop of its own (a list item, after the name card's button),
        # and Return on it opens the device; Escape comes back to it.
        self.tab_to(app, text("en", "deviceMenu.editName"), limit=4)
        self.step(app, "Tab")
        self.focus_on(app, "list item", "Alpha")
        self.tab_to(app, "Bravo", limit=4)
        self.focus_on(app, "list item", "Bravo")
        permission = text("en", "deviceMenu.uploadFiles")
        self.step(app, "Return")
        # The paired device's dialog, about this device.
        app.find("check box", permission)
        self.assertTrue(app.find("dialog").find_all("label", "Bravo"))
        self.step(app, "Escape")
        app.wait_gone("check box", permission)
        self.focus_on(app, "list item", "Bravo")

        # Renamed there (the focus goes back to "Edit name" when the field closes) and saved
        # with OK, the list is made anew; the focus stays on the row.
        self.step(app, "Return")
        app.find("check box", permission)
        self.tab_to(app, text("en", "deviceMenu.editName"), limit=6)
        self.step(app, "Return")
        self.focus_on(app, "text", text("en", "deviceMenu.editName"))
        self.step(app, "ctrl+a")
        app.desktop.type_text("Bravo 2")
        self.step(app, "Return")
        self.focus_on(app, "push button", text("en", "deviceMenu.editName"))
        self.tab_to(app, text("en", "common.ok"), limit=8)
        self.step(app, "Return")
        app.wait_gone("check box", permission)
        uilab.wait_until(lambda: paired_names(home) == ["Alpha", "Bravo 2", "Charlie"], 10)
        self.focus_on(app, "list item", "Bravo 2")

        # Ctrl+Up on Charlie's handle, twice: each move is saved and the focus stays on the
        # handle, so the second one moves it again.
        self.tab_to(app, "Charlie", limit=6)
        self.focus_on(app, "list item", "Charlie")
        self.step(app, "Tab")
        self.step(app, "Tab")
        self.focus_on(app, "unknown", "Charlie")
        self.step(app, "ctrl+Up")
        uilab.wait_until(lambda: paired_names(home) == ["Alpha", "Charlie", "Bravo 2"], 10)
        self.focus_on(app, "unknown", "Charlie")
        self.step(app, "ctrl+Up")
        uilab.wait_until(lambda: paired_names(home) == ["Charlie", "Alpha", "Bravo 2"], 10)
        self.focus_on(app, "unknown", "Charlie")

        # Deleting: the focus goes to the row that took the removed one's place, and when
        # none is left, to the page's first control.
        for removed, then in (("Charlie", ("list item", "Alpha")),
                              ("Alpha", ("list item", "Bravo 2")),
                              ("Bravo 2", ("push button", text("en", "deviceMenu.editName")))):
            with self.subTest(removed=removed):
                if removed == "Charlie":
                    self.step(app, "shift+Tab")
                else:
                    self.step(app, "Tab")
                self.focus_on(app, "push button", text("en", "historyItem.delete"))
                self.step(app, "Return")
                question = app.find("dialog", name_re=re.escape(removed))
                self.step(app, "Return")
                app.wait_gone("dialog", question.name)
                uilab.wait_until(lambda: removed not in paired_names(home), 10)
                self.focus_on(app, *then)
        app.find("label", text("en", "devices.noPairedDevices"))

    def test_get_started_leaves_the_focus_on_the_page(self):
        home = self.a.parcelo_home
        if os.path.exists(home.prefs_path):
            os.remove(home.prefs_path)
        app = self.a.launch_parcelo()
        app.find("push button", text("en", "welcome.next"), timeout=20)
        self.step(app, "Return")
        app.find(None, "2 / 3")
        self.step(app, "Return")
        app.find(None, "3 / 3")
        app.find("push button", text("en", "welcome.getStarted"))
        app.key("Return")
        app.wait_gone("push button", text("en", "welcome.getStarted"))
        self.focus_on(app, "push button", ADD)


if __name__ == "__main__":
    uilab.main()
