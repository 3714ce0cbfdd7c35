"""Notices as a screen reader meets them: while a notice shows it is an alert named by its
text, announced as it appears (a reader speaks an alert when it starts showing), also when
it replaces the one on screen at once, and it keeps its text until it has gone."""

import json

import uilab
from uilab import LabTestCase, proc
from uilab.scenes import text
from uilab.state import PreparedState

# A stand-in screen reader: it hears the alerts of the accessibility bus as they change and
# prints each event with the alert's name as a reader reads it when the event comes in.
READER = r"""
import json
import pyatspi

def heard(event):
    try:
        if event.source.getRoleName() != "alert":
            return
        name = event.source.name or ""
    except Exception:
        return
    print("READER", event.type, event.detail1, json.dumps(name), flush=True)

for kind in ("object:state-changed:showing", "object:property-change:accessible-name"):
    pyatspi.Registry.registerEventListener(heard, kind)
print("READER listening", flush=True)
pyatspi.Registry.start()
"""


class Notices(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.desktop = cls.make_desktop(wm=True, tray=False)

    def heard(self, reader):
        """(event, detail, name) of every alert event the reader got so far."""
        events = []
        for line in reader.lines():
            if line.startswith("READER ") and not line.startswith("READER listening"):
                _, kind, detail, name = line.split(" ", 3)
                events.append((kind, int(detail), json.loads(name)))
        return events

    def test_each_notice_is_an_alert_named_by_its_text_while_it_shows(self):
        state = PreparedState(self.desktop, []).prepare()
        reader = self.desktop.launch(["/usr/bin/python3", "-u", "-c", READER], name="reader")
        reader.wait_for_line(r"^READER listening", timeout=20)
        app = self.desktop.launch_parcelo()
        app.wait_for_line(r"\[Server\] Server started", timeout=30)
        window = app.geometry()
        deleted = text("en", "notices.deleted")
        app.find("page tab", text("en", "inbox.title")).press("Press")

        # Two deletes in a row: the second notice replaces the first at once.
        first, second = state.home.read_prefs()["files"][:2]
        for entry in (first, second):
            name = json.loads(entry)["fileName"]
            app.find("push button", f"{text('en', 'common.menu')}: {name}").press()
            app.find("menu item", text("en", "historyItem.delete")).press("Press")
            # Read from the bus while it shows: an alert named by the notice, on the window.
            alert = app.find("alert", deleted, timeout=10)
            x, y, w, h = alert.extents
            self.assertTrue(window[0] <= x and x + w <= window[0] + window[2]
                            and window[1] <= y and y + h <= window[1] + window[3],
                            f"the notice at {alert.extents} is outside the window {window}")
            self.assertEqual(alert.find("label").name, deleted)

        # Each notice was announced as it appeared, by its text, never as an empty alert.
        def appeared():
            return [e for e in self.heard(reader)
                    if e[0] == "object:state-changed:showing" and e[1] == 1]
        proc.wait_until(lambda: len(appeared()) >= 2, 10,
                        what="both notices announced as they appeared")
        self.assertEqual([name for _, _, name in appeared()], [deleted, deleted])

        # Closed, it goes with its text: no reader ever meets an empty alert on screen.
        alert = app.find("alert", deleted)
        alert.find("push button", text("en", "common.close")).press()
        app.wait_gone("alert")
        proc.wait_until(lambda: self.heard(reader)[-1][:2] == ("object:state-changed:showing", 0),
                        10, what="the reader told that the notice has gone")
        self.assertNotIn("", [name for _, _, name in self.heard(reader)])
        app.terminate()


if __name__ == "__main__":
    uilab.main()
