"""The screens with the keyboard alone, as a user without a mouse and a screen reader meet
them: the first start's welcome page holds the focus while it covers the home screen and
takes Return; dialogs take Return for their default action and Escape to close; the focus
is visible (a ring of at least 3:1 around the focused control); controls that cannot be
used are disabled for the accessibility bus too."""

import os
import subprocess
import sys

import uilab
from uilab import LabTestCase
from uilab.scenes import text

DONE = {"version": 3, "welcome_completed": True}
WELCOME_CONTROLS = {"Language", "Close", "Next", "Get started"}


def luminance(rgb):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


class Picture:
    """The pixels of a PNG, read once (ImageMagick to raw RGB)."""

    def __init__(self, path):
        self.width, self.height = uilab.images.size(path)
        self.data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"],
                                   capture_output=True, check=True, timeout=30).stdout

    def __getitem__(self, xy):
        x, y = xy
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])


def encircled(before, after, extents, margin=8):
    """Whether pixels that changed by at least 3:1 between the two pictures enclose the
    control: scanning inwards from each side of its area (grown by margin) at a quarter,
    half and three quarters of its length meets one before the middle. A focus ring
    anywhere around the control or its visible shape passes; a faint state layer does
    not."""
    x, y, w, h = extents
    inside = lambda p: 0 <= p[0] < after.width and 0 <= p[1] < after.height
    changed = lambda p: inside(p) and contrast(before[p], after[p]) >= 3
    for f in (0.25, 0.5, 0.75):
        row, col = y + int(h * f), x + int(w * f)
        scans = [[(px, row) for px in range(x - margin, x + w // 2)],
                 [(px, row) for px in range(x + w + margin, x + w // 2, -1)],
                 [(col, py) for py in range(y - margin, y + h // 2)],
                 [(col, py) for py in range(y + h + margin, y + h // 2, -1)]]
        if not all(any(changed(p) for p in scan) for scan in scans):
            return False
    return True


def states(node):
    node.refresh()
    return set(node.states)


class Keyboard(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.make_desktop_with_peer(prepare=False)

    def tab(self, app, key="Tab"):
        app.key(key)
        return app.focused_node()

    def test_first_start_keeps_the_focus_on_the_welcome_page(self):
        home = self.desktop.parcelo_home
        if os.path.exists(home.prefs_path):
            os.remove(home.prefs_path)
        app = self.desktop.launch_parcelo()
        app.find("push button", "Next")
        # The home screen under the page takes no focus: Tab and Shift+Tab go round the
        # page's own controls.
        seen = set()
        for key in ["Tab"] * 6 + ["shift+Tab"] * 6:
            node = self.tab(app, key)
            self.assertIn(node.name, WELCOME_CONTROLS, f"focus under the overlay: {node}")
            seen.add(node.name)
        self.assertTrue({"Close", "Next"} <= seen, seen)
        # The controls it covers are not usable, and a screen reader is told so.
        add = app.find("page tab", text("en", "upload.title"), showing=None)
        self.assertNotIn("enabled", states(add))
        # Return is the page's default action wherever the focus is (here: the language
        # selector, which does not take Return itself).
        app.tab_to("Language")
        app.key("Return")
        app.find(None, "2 / 3")
        app.key("Return")
        app.find(None, "3 / 3")
        app.find("push button", "Get started")
        app.key("Return")
        tab = app.find("page tab", text("en", "upload.title"))
        uilab.proc.wait_until(lambda: home.read_prefs().get("welcome_completed") is True,
                              timeout=10)
        uilab.proc.wait_until(lambda: "enabled" in states(tab), timeout=5)

    def test_dialogs_take_return_escape_and_tell_disabled_buttons(self):
        home = self.desktop.parcelo_home
        home.write_prefs(dict(DONE))
        app = self.desktop.launch_parcelo()
        app.resize(900, 680)
        app.find("page tab", "Settings").press("Press")

        # The password dialog: with the lock on, an empty field and nothing stored, OK is
        # disabled, for the reader too, and Return does nothing.
        app.find(None, text("en", "settings.password"), showing=None).press("Press")
        dialog = app.find("dialog", text("en", "password.title"))
        lock = app.find(None, text("en", "password.lockInbox"))
        ok = app.find("push button", "OK")
        self.assertIn("enabled", states(ok))
        lock.press("Press")
        uilab.proc.wait_until(lambda: "enabled" not in states(ok), timeout=5)
        self.assertNotIn("sensitive", states(ok))
        field = dialog.find("password text")
        field.click()
        app.key("Return")
        self.assertTrue(ok.is_showing())
        app.type_text("2468")
        uilab.proc.wait_until(lambda: "enabled" in states(ok), timeout=5)
        app.key("Return")
        app.wait_gone("push button", "OK")
        uilab.proc.wait_until(lambda: "password_hash" in home.read_prefs(), timeout=10)

        # Port & Discovery: the group field is disabled while multicast is off; Space on
        # the focused switch toggles it; Return (focus on the switch) is OK; Escape closes
        # without storing.
        app.find(None, "Port & Discovery", showing=None).press("Press")
        group = app.find("text", text("en", "network.multicast"))
        self.assertIn("enabled", states(group))
        switch = app.find(None, text("en", "network.multicast"))
        switch.focus()
        app.key("space")
        uilab.proc.wait_until(lambda: "enabled" not in states(group), timeout=5)
        app.key("Escape")
        app.wait_gone("text", text("en", "network.multicast"))
        self.assertNotEqual(home.read_prefs().get("multicast_scan"), False)
        app.find(None, "Port & Discovery", showing=None).press("Press")
        switch = app.find(None, text("en", "network.multicast"))
        switch.focus()
        app.key("space")
        app.key("Return")
        app.wait_gone("text", text("en", "network.multicast"))
        uilab.proc.wait_until(lambda: home.read_prefs().get("multicast_scan") is False,
                              timeout=10)

    def test_the_focused_control_shows_a_ring(self):
        self.desktop.parcelo_home.write_prefs(dict(DONE))
        app = self.desktop.launch_parcelo()
        app.resize(900, 680)
        app.find("page tab", text("en", "upload.title")).press("Press")
        app.find("push button", text("en", "common.add"))
        # The pointer away from the window: no hover effect in the pictures.
        self.desktop.xdotool("mousemove", "1270", "790", check=False)
        pictures = self.artifacts_dir()
        before = Picture(self.desktop.screenshot(os.path.join(pictures, "before.png")))
        checked = []
        for step in range(12):
            node = self.tab(app)
            x, y, w, h = node.extents
            if w < 8 or h < 8 or node.role == "text":
                continue
            after = Picture(self.desktop.screenshot(os.path.join(pictures, f"tab{step}.png")))
            self.assertTrue(encircled(before, after, node.extents),
                            f"no visible focus on {node} (tab{step}.png)")
            checked.append(node.name)
        self.assertIn(text("en", "common.add"), checked)

    def test_a_reader_is_told_the_filter_and_lookup_states(self):
        self.desktop.parcelo_home.write_prefs(dict(DONE))
        app = self.desktop.launch_parcelo()
        app.resize(900, 680)
        app.find("page tab", text("en", "upload.title")).press("Press")

        # Each kind of device in the filter reads as checked while it is shown.
        app.find("push button", text("en", "devicesPage.filter")).press()
        entries = app.find_all("check box", count=4)
        self.assertTrue(all("checked" in states(e) for e in entries), entries)
        entries[1].press("Press")
        uilab.proc.wait_until(lambda: "checked" not in states(entries[1]), timeout=5)
        self.assertEqual(["checked" in states(e) for e in entries], [True, False, True, True])
        entries[1].press("Press")
        uilab.proc.wait_until(lambda: "checked" in states(entries[1]), timeout=5)
        app.key("Escape")

        # While an address is looked up, its field and Submit are disabled. The address
        # answers the connection and then nothing, so the lookup waits.
        host = self.network[0]
        listener = subprocess.Popen(host.wrap([
            sys.executable, "-c",
            "import socket, time\n"
            f"s = socket.create_server(('{host.ip}', 47001))\n"
            "c = s.accept()\n"
            "time.sleep(60)\n"]))
        self.addCleanup(listener.kill)
        app.find("page tab", "Devices").press("Press")
        app.find("push button", "Add device").press()
        app.find("list item", text("en", "devices.lookUpIpAddress")).press("Press")
        field = app.find("text", text("en", "deviceEdit.title"))
        submit = app.find("push button", text("en", "password.submit"))
        self.assertIn("enabled", states(submit))
        app.type_text(f"{host.ip}:47001", node=field)
        app.key("Return")
        uilab.proc.wait_until(lambda: "enabled" not in states(submit), timeout=5)
        self.assertNotIn("enabled", states(field))
        app.key("Escape")


if __name__ == "__main__":
    uilab.main()
