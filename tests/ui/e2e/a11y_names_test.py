"""What a screen reader and a keyboard user meet beyond the main journeys: the Send tab's
device filter and the licences walked with keys alone (after every key a focused control
that keys act on, never one under a dialog or page); fields named by their labels, dialogs
and menus by their titles, accent swatches by colour with the chosen one checked, the
theme as radio buttons, the welcome's language list telling its highlight; and what an
open dialog, page, drawer or the onboarding covers reported as not showing until it closes."""

import os

import uilab
from uilab import LabTestCase
from uilab.proc import wait_until
from uilab.scenes import text

from keyboard_test import Picture, encircled

DONE = {"version": 3, "welcome_completed": True}
# Roles of controls that keys act on (a press, a toggle, typing, moving a selection).
CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "list item",
                 "text", "password text", "combo box", "page tab", "menu item",
                 "check menu item", "radio menu item", "slider", "spin button"}


def t(key):
    return text("en", key)


def states(node):
    node.refresh()
    return set(node.states)


class Names(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.make_desktop_with_peer(prepare=True)

    def launch(self, prefs):
        app = self.desktop.launch_parcelo(prefs=prefs)
        app.wait_for_line(r"\[Server\] Server started", timeout=30)
        app.resize(900, 680)
        return app

    # -- keyboard steps ----------------------------------------------------------------

    def focus(self, app, name=None, role=None):
        """The focused node once it is the named one (or any): a showing, enabled control
        that keys act on."""
        def look():
            node = app.focused_node()
            if (name is None or node.name == name) and (role is None or node.role == role):
                return node
            return None
        try:
            node = wait_until(look, 5, what=f"the focus on {name!r}")
        except TimeoutError:
            self.fail(f"the focus is on {app.focused_node()}, not on [{role}] {name!r}")
        self.assertIn(node.role, CONTROL_ROLES, f"the focus is on no control: {node}")
        self.assertTrue({"showing", "enabled"} <= states(node),
                        f"the focused {node} cannot be used: {sorted(node.states)}")
        return node

    def step(self, app, key, name=None, role=None):
        app.key(key)
        return self.focus(app, name, role)

    def open_tab(self, app, key):
        """Reaches a home tab with Tab alone and opens it with Return."""
        app.tab_to(t(key))
        app.key("Return")
        wait_until(lambda: "selected" in states(self.focus(app, t(key), "page tab")), 5,
                   what=f"the tab {key} selected")

    def within_window(self, app, node):
        x, y, w, h = node.refresh().extents
        wx, wy, ww, wh = app.geometry()
        return wx <= x and wy <= y and x + w <= wx + ww and y + h <= wy + wh

    # -- the device filter -------------------------------------------------------------

    def test_device_filter_by_keys(self):
        home = self.desktop.parcelo_home
        app = self.launch(DONE)
        self.open_tab(app, "upload.title")
        app.tab_to(t("devicesPage.filter"))

        # Return opens the menu with the focus on its first kind; the menu has a name.
        android = self.step(app, "Return", "Android", "check box")
        menu = app.find("dialog", t("devicesPage.filter"))
        self.assertEqual([n.name for n in menu.find_all("check box")],
                         ["Android", "iOS", "Mac", "Windows"])
        self.assertIn("checked", states(android))

        # The arrows go round the four kinds, Tab too; Home and End go to the ends.
        for key, name in [("Down", "iOS"), ("Down", "Mac"), ("Down", "Windows"),
                          ("Down", "Android"), ("Up", "Windows"), ("Home", "Android"),
                          ("End", "Windows"), ("Tab", "Android"), ("shift+Tab", "Windows"),
                          ("Up", "Mac"), ("Up", "iOS")]:
            self.step(app, key, name, "check box")

        # Space hides iOS devices, Return shows them again; the menu stays open and the
        # focus stays on the kind.
        app.key("space")
        ios = self.focus(app, "iOS", "check box")
        wait_until(lambda: "checked" not in states(ios), 5, what="iOS unchecked")
        wait_until(lambda: home.read_prefs().get("hide_device_types") == 2, 10,
                   what="iOS hidden in the preferences")
        app.key("Return")
        ios = self.focus(app, "iOS", "check box")
        wait_until(lambda: "checked" in states(ios), 5, what="iOS checked")
        wait_until(lambda: home.read_prefs().get("hide_device_types") == 0, 10,
                   what="iOS shown in the preferences")

        # Escape closes the menu and gives the focus back to its button.
        self.step(app, "Escape", t("devicesPage.filter"), "push button")
        app.wait_gone("check box", "iOS")

    # -- the licences ------------------------------------------------------------------

    def test_licences_by_keys(self):
        app = self.launch(DONE)
        self.open_tab(app, "about.title")
        app.tab_to(t("about.licenses"))

        # The page opens with the focus on the first row of its list, which runs past
        # the window.
        app.key("Return")
        rows = app.find("list", t("about.licenses")).find_all("list item", showing=None)
        first = self.focus(app, rows[0].name, "list item")
        last = rows[-1]
        self.assertFalse(self.within_window(app, last), "the list fits the window")

        # Page Down moves the focus a screenful down, and the list follows it.
        top = first.extents[1]
        node = self.step(app, "Page_Down")
        self.assertNotEqual(node.name, first.name)
        self.assertTrue(self.within_window(app, node), node)
        wait_until(lambda: first.refresh().extents[1] < top, 5, what="the list scrolled")
        self.step(app, "End", last.name, "list item")
        self.assertTrue(self.within_window(app, last))
        # Past the last row Tab leaves the list; Shift+Tab comes back.
        self.step(app, "Tab", t("common.close"), "push button")
        self.step(app, "shift+Tab", last.name, "list item")
        self.step(app, "Page_Up")
        self.step(app, "Home", first.name, "list item")
        self.assertTrue(self.within_window(app, first))
        # The arrows go row by row.
        for row in rows[1:4]:
            self.step(app, "Down", row.name, "list item")
        self.step(app, "Up", rows[2].name, "list item")

        # Return opens a licence; its text takes the focus and scrolls by keys.
        app.key("Return")
        licence = self.focus(app, role="text")
        self.assertEqual(app.find(None, rows[2].name, states=None).name, rows[2].name)
        y = licence.extents[1]
        app.key("Page_Down")
        wait_until(lambda: licence.refresh().extents[1] < y, 5, what="the text scrolled")
        self.focus(app, licence.name, "text")
        app.key("Home")
        wait_until(lambda: licence.refresh().extents[1] == y, 5, what="the text at its top")
        self.focus(app, licence.name, "text")

        # Escape goes back to the row it came from, and once more to the button.
        self.step(app, "Escape", rows[2].name, "list item")
        self.step(app, "Escape", t("about.licenses"), "push button")

    # -- names, roles and states -------------------------------------------------------

    def test_fields_dialogs_menus_and_choices_are_named(self):
        home = self.desktop.parcelo_home
        app = self.launch({**DONE, "theme_mode": "dark"})
        app.find("page tab", t("settings.title")).press("Press")

        # Port & Discovery: each field is named by its label, not by its example.
        app.find(None, t("settings.portAndDiscovery"), showing=None).press("Press")
        dialog = app.find("dialog", t("settings.portAndDiscovery"))
        for key in ["network.port", "network.multicast", "network.networkScan"]:
            dialog.find("text", t(key))
        app.key("Escape")
        app.wait_gone("dialog", t("settings.portAndDiscovery"))

        # The password field, by the dialog's title.
        app.find(None, t("settings.password"), showing=None).press("Press")
        app.find("dialog", t("password.title")).find("password text", t("password.title"))
        app.key("Escape")
        app.wait_gone("dialog", t("password.title"))

        # The theme: one of three, as radio buttons; the stored mode is the checked one.
        # (The row may lie below the part of the page the window shows.)
        modes = {n.name: n for n in app.find_all("radio button", showing=None, within=app.find(
            "list item", t("settings.theme"), showing=None))}
        self.assertEqual(set(modes), {t("settings.themeMode.light"),
                                      t("settings.themeMode.system"),
                                      t("settings.themeMode.dark")})
        self.assertEqual({n for n, node in modes.items() if "checked" in states(node)},
                         {t("settings.themeMode.dark")})
        modes[t("settings.themeMode.light")].press("Press")
        wait_until(lambda: "checked" in states(modes[t("settings.themeMode.light")]), 5,
                   what="Light checked")
        self.assertNotIn("checked", states(modes[t("settings.themeMode.dark")]))

        # The accent colour: the dialog is named; the swatches by colour, and the chosen
        # one is checked.
        app.find(None, t("settings.accentColorTitle"), showing=None).press("Press")
        dialog = app.find("dialog", t("settings.accentColorTitle"))
        swatches = dialog.find_all("radio button")
        names = [s.name for s in swatches]
        self.assertIn("Red", names)
        self.assertIn("Deep Purple Accent", names)
        self.assertFalse([n for n in names if n.startswith("#")], names)
        self.assertEqual([s.name for s in swatches if "checked" in s.states], [])
        dialog.find("radio button", "Indigo").press()
        wait_until(lambda: [s.name for s in dialog.find_all("radio button", states=["checked"])]
                   == ["Indigo", "Indigo 500"], 5, what="Indigo and its 500 shade checked")
        shade = dialog.find("radio button", "Indigo 700")
        shade.press()
        wait_until(lambda: [s.name for s in dialog.find_all("radio button", states=["checked"])]
                   == ["Indigo", "Indigo 700"], 5, what="the 700 shade checked")
        wait_until(lambda: home.read_prefs().get("primary_color") == 0xFF303F9F, 10,
                   what="Indigo 700 stored")
        # "Dynamic color" is a check box, ticked while no colour is stored.
        dynamic = dialog.find("check box", t("colorDialog.dynamicColor"))
        self.assertNotIn("checked", states(dynamic))
        dynamic.press("Press")
        wait_until(lambda: "checked" in states(dynamic), 5, what="Dynamic color ticked")
        app.key("Escape")
        app.wait_gone("dialog", t("settings.accentColorTitle"))

        # The address field, by the dialog's title.
        app.find("page tab", t("devices.title")).press("Press")
        app.find("push button", t("devices.addDevice")).press()
        app.find("list item", t("devices.lookUpIpAddress")).press("Press")
        app.find("dialog", t("deviceEdit.title")).find("text", t("deviceEdit.title"))
        app.key("Escape")
        app.wait_gone("dialog", t("deviceEdit.title"))

        # The paired device's dialog, by the device's name.
        peer = self.state.peers[0].name
        app.find(None, name_re="^" + peer, showing=None).click()
        app.find("dialog", peer)
        app.key("Escape")
        app.wait_gone("dialog", peer)

        # The drawer of the narrow layout, by the button that opens it.
        app.resize(600, 800)
        app.find("push button", t("common.navigationBar")).press()
        drawer = [n for n in app.find_all(None, t("common.navigationBar"))
                  if n.role not in ("push button", "page tab list")]
        self.assertTrue(drawer, "the drawer has no name")
        app.find("page tab", t("devices.title"), within=drawer[0])

    def test_welcome_language_list_tells_its_highlight(self):
        app = self.launch({"welcome_completed": False})
        app.find("push button", t("welcome.next"))
        app.tab_to(t("settings.languageTitle"))
        self.desktop.xdotool("mousemove", "1270", "790", check=False)

        # Space opens the list; Down moves the highlight from English to the next
        # language, and the reader is told which entry the keys are on.
        app.key("space")
        english = self.focus(app, "English", "list item")
        self.assertIn("selected", states(english))
        app.find("list", t("settings.languageTitle"))
        pictures = self.artifacts_dir()
        os.makedirs(pictures, exist_ok=True)
        before = Picture(self.desktop.screenshot(os.path.join(pictures, "english.png")))
        arabic = self.step(app, "Down", "العربية", "list item")
        self.assertIn("selected", states(arabic))
        self.assertNotIn("focused", states(english))
        after = Picture(self.desktop.screenshot(os.path.join(pictures, "arabic.png")))
        # The highlight is seen: it stands out at least 3:1 all round the entry.
        self.assertTrue(encircled(before, after, arabic.extents, margin=0),
                        "no visible highlight on the entry (arabic.png)")
        self.step(app, "Down", "Čeština", "list item")
        app.key("Escape")
        app.wait_gone("list", t("settings.languageTitle"))
        self.focus(app, t("settings.languageTitle"), "combo box")

    # -- covered content ---------------------------------------------------------------

    def test_what_a_dialog_or_page_covers_is_not_showing(self):
        app = self.launch(DONE)
        app.find("page tab", t("about.title")).press("Press")
        tab = app.find("page tab", t("about.title"))
        licences = app.find("push button", t("about.licenses"))

        # A page over the home screen.
        licences.press()
        row = app.find("list item", "OpenSSL")
        wait_until(lambda: not tab.is_showing() and not licences.is_showing(), 5,
                   what="the home screen hidden under the page")
        self.assertFalse(app.has("page tab"))
        # A page over a page: the older one is covered too, the newest is not.
        row.press("Press")
        licence = app.find("text", text_re="Apache License")
        wait_until(lambda: not row.is_showing(), 5, what="the list hidden under the text")
        self.assertTrue(licence.is_showing())
        self.focus(app, licence.name, "text")
        app.key("Escape")
        wait_until(row.is_showing, 5, what="the list shown again")
        self.focus(app, role="list item")
        self.assertFalse(tab.is_showing())
        app.key("Escape")
        wait_until(lambda: tab.is_showing() and licences.is_showing(), 5,
                   what="the home screen shown again")

        # A dialog over the home screen: what shows through its scrim is not usable.
        app.find("page tab", t("settings.title")).press("Press")
        settings = app.find("page tab", t("settings.title"))
        app.find(None, t("settings.portAndDiscovery"), showing=None).press("Press")
        dialog = app.find("dialog", t("settings.portAndDiscovery"))
        wait_until(lambda: not settings.is_showing(), 5, what="the home screen covered")
        self.assertFalse(app.has("page tab"))
        self.assertTrue(dialog.is_showing())
        self.focus(app, t("network.port"), "text")
        app.key("Escape")
        wait_until(settings.is_showing, 5, what="the home screen uncovered")

    def test_what_the_drawer_or_the_welcome_covers_is_not_showing(self):
        # The first-start onboarding lies over the home screen until it is done.
        app = self.launch({"welcome_completed": False})
        app.find("push button", t("welcome.next"))
        self.assertFalse(app.has("page tab", t("settings.title")),
                         "the home screen under the onboarding is offered to a reader")
        app.terminate()

        # The drawer of the narrow layout lies over the page while it is open.
        app = self.launch(DONE)
        app.resize(600, 800)
        menu = app.find("push button", t("common.navigationBar"))
        menu.press()
        wait_until(lambda: not menu.is_showing(), 5, what="the page covered by the drawer")
        app.key("Escape")
        wait_until(menu.is_showing, 5, what="the page uncovered when the drawer closed")


if __name__ == "__main__":
    uilab.main()
