"""The real program on a lab desktop: it starts with the home the test seeded, serves,
and ends cleanly when asked to. Screen tests of the program grow from here."""

import uilab
from uilab import DesktopTestCase


class ParceloOnTheDesktop(DesktopTestCase):
    desktop_options = dict(wm=True, tray=True, logind=True)

    def test_starts_with_the_seeded_home_and_ends_cleanly(self):
        app = self.launch_parcelo(prefs={"alias": "Lab Desktop", "welcome_completed": True})
        self.assertTrue(app.running)
        self.assertEqual(app.terminate(timeout=10), 0)
        prefs = self.desktop.parcelo_home.read_prefs()
        self.assertEqual(prefs["alias"], "Lab Desktop")
        self.assertTrue(prefs["fingerprint"])


if __name__ == "__main__":
    uilab.main()
