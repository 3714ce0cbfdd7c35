"""What is laid over the home screen, as a mouse user meets it: the wheel scrolls the pages
pushed on top of the home screen (the compact Settings page, the pairing request page) and
turns the cards of the welcome shown again from Settings; the tooltips of a dialog's
buttons (its help icons, its icon buttons) are drawn above the dialog."""

import os

import uilab
from uilab import LabTestCase, images, paths, proc, start_headless
from uilab.scenes import text

WHEEL_DOWN = 5


class Overlays(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.make_desktop_with_peer()

    def setUp(self):
        super().setUp()
        # The peer asks to pair afresh: this side has no record of it.
        self.state.home.update_prefs(devices=[], welcome_completed=True)

    def launch(self, width, height):
        app = self.desktop.launch_parcelo()
        app.resize(width, height)
        app.wait_for_line(r"\[Server\] Server started", timeout=30)
        return app

    def turn_wheel(self, point, notches=3):
        x, y = point
        self.desktop.xdotool("mousemove", str(x), str(y), "click", "--repeat", str(notches),
                             "--delay", "80", str(WHEEL_DOWN))

    def window_centre(self, app):
        x, y, w, h = app.geometry()
        return x + w // 2, y + h // 2

    def top_of(self, node):
        return node.refresh().extents[1]

    def test_the_wheel_scrolls_the_settings_page_pushed_in_the_compact_layout(self):
        app = self.launch(600, 800)
        app.find("push button", "Settings").press()
        row = app.find(None, text("en", "settings.portAndDiscovery"))
        before = self.top_of(row)
        self.turn_wheel(self.window_centre(app))
        proc.wait_until(lambda: self.top_of(row) < before - 50, 10,
                        what="the Settings page scrolled by the wheel")

    def test_the_wheel_brings_decline_into_view_on_the_pairing_request_page(self):
        app = self.launch(900, 606)
        peer = self.state.peers[0]
        env = {**peer.home.env(), "XDG_RUNTIME_DIR": peer.home.data_home}
        asking = start_headless(peer.host, [paths.test_peer(), "--pair",
                                            f"{self.network[0].ip}:41284", "--exit"],
                                env=env, name="pairing-peer")
        self.addCleanup(asking.kill)
        decline = app.find("push button", text("en", "deviceOptions.decline"), timeout=30)
        _, window_top, _, window_height = app.geometry()
        window_bottom = window_top + window_height

        def decline_bottom():
            _, y, _, h = decline.refresh().extents
            return y + h

        # 606 px leave the large buttons no room: Decline starts below the window's edge.
        self.assertGreater(decline_bottom(), window_bottom)
        self.turn_wheel(self.window_centre(app))
        proc.wait_until(lambda: decline_bottom() <= window_bottom, 10,
                        what="Decline scrolled into the window by the wheel")
        app.key("Escape")
        app.wait_gone("push button", text("en", "deviceOptions.decline"))

    def test_the_wheel_turns_the_cards_of_the_welcome_shown_again(self):
        app = self.launch(900, 680)
        app.find("page tab", text("en", "settings.title")).press("Press")
        row = app.find(None, text("en", "settings.showWelcomeAgain"), showing=None)
        row.focus()
        row.press("Press")
        app.find(None, "1 / 3")
        card = app.find(None, text("en", "welcome.features.item3.title"))
        self.turn_wheel(card.center, notches=1)
        app.find(None, "2 / 3")

    def probe(self, app, point, name):
        """The mean colour of the 3 x 3 pixels around a point of the screen, in a picture
        of the window."""
        wx, wy, _, _ = app.geometry()
        path = os.path.join(self.desktop.root, f"{name}.png")
        app.screenshot(path)
        return images.mean_colour(path, (point[0] - wx - 1, point[1] - wy - 1, 3, 3))

    def test_tooltips_are_drawn_above_the_dialog_they_belong_to(self):
        # A stored password gives the password dialog its Clear button.
        self.state.home.update_prefs(password_hash="0" * 40)
        app = self.launch(900, 680)
        app.find("page tab", text("en", "settings.title")).press("Press")

        # Each case: the row opening the dialog, the button with the tooltip, where the
        # tooltip's padding lies from the button's extents, how the tooltip is shown.
        def beside_below(x, y, w, h):
            # A help tooltip: 30 px below the top of its icon, reaching past the icon.
            return x + w + 8, y + 34

        def above(x, y, w, h):
            # The tooltip the icon buttons share: 24 px above the button.
            return x + w // 2, y - 24 - 3

        cases = [
            ("settings.portAndDiscovery", "network.portHelp", beside_below,
             lambda button: button.click()),  # pinned until the focus leaves it
            ("settings.password", "upload.clear", above,
             lambda button: self.desktop.move_pointer(*button.center)),
        ]
        for row_key, button_key, where, show in cases:
            with self.subTest(button_key):
                row = app.find(None, text("en", row_key), showing=None)
                row.focus()
                row.press("Press")
                button = app.find("push button", text("en", button_key))
                dialog = button
                while dialog.role != "dialog":
                    dialog = dialog.parent()
                # The dialog in place: its opening transition has ended.
                shown = []

                def settled():
                    shown.append((dialog.refresh().extents, button.refresh().extents))
                    return len(shown) > 1 and shown[-1] == shown[-2]
                proc.wait_until(settled, 10, what="the dialog in place")
                point = where(*button.extents)
                dx, dy, dw, dh = dialog.extents
                self.assertTrue(dx < point[0] < dx + dw and dy < point[1] < dy + dh,
                                f"the probe {point} lies on the dialog {dialog.extents}")
                before = self.probe(app, point, "before")
                show(button)

                # Where the tooltip lies over the dialog, its colour replaces the dialog's.
                def tooltip_on_top():
                    seen = self.probe(app, point, "after")
                    return max(abs(a - b) for a, b in zip(seen, before)) > 60
                proc.wait_until(tooltip_on_top, 10, what="the tooltip drawn over the dialog")
                self.desktop.move_pointer(0, 0)
                dialog.find("push button", text("en", "common.cancel")).press()
                app.wait_gone("dialog", dialog.name)


if __name__ == "__main__":
    uilab.main()
