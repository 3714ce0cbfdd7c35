"""Answering Qt's own file dialogs as a user would: Qt Widgets' QFileDialog and the
non-native dialogs of QtQuick.Dialogs, to open one or several files, pick a folder and
choose where to save."""

import json
import os
from urllib.parse import quote

import uilab
from uilab import DesktopTestCase


def file_url(path):
    return "file://" + quote(path)


class FilePicker(DesktopTestCase):
    desktop_options = dict(wm=True, tray=False)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.folder = os.path.join(cls.desktop.home, "Documents", "to send")
        os.makedirs(cls.folder)
        cls.files = []
        for name in ("a b.txt", "c.pdf", "ö.png"):
            path = os.path.join(cls.folder, name)
            with open(path, "w") as f:
                f.write(name)
            cls.files.append(path)

    def setUp(self):
        self.app = self.launch_fixture()

    def answer(self, button, line, paths, title):
        self.app.find("push button", button).press()
        self.app.answer_file_dialog(paths, title=title)
        return json.loads(self.app.wait_for_line(rf"^FIXTURE {line} (.*)$").group(1))

    def test_widgets_dialog(self):
        cases = [
            ("Pick files", "picked", self.files[:1], "Pick files", self.files[:1]),
            ("Pick files", "picked", self.files, "Pick files", self.files),
            ("Pick folder", "picked-folder", self.folder, "Pick a folder", [self.folder]),
            ("Save as", "save-to", os.path.join(self.folder, "new name.txt"), "Save as",
             [os.path.join(self.folder, "new name.txt")]),
        ]
        for button, line, paths, title, expected in cases:
            with self.subTest(button=button, paths=paths):
                self.assertEqual(self.answer(button, line, paths, title), expected)

    def test_quick_dialogs(self):
        target = os.path.join(self.folder, "export.json")
        cases = [
            ("Pick files (Quick)", "picked-quick", self.files[2], [file_url(self.files[2])]),
            ("Pick folder (Quick)", "picked-folder-quick", self.folder,
             [file_url(self.folder)]),
            ("Save as (Quick)", "save-to-quick", target, [file_url(target)]),
        ]
        for button, line, paths, expected in cases:
            with self.subTest(button=button, paths=paths):
                self.assertEqual(self.answer(button, line, paths, button), expected)

    def test_cancel(self):
        self.app.find("push button", "Pick files").press()
        self.app.cancel_file_dialog(title="Pick files")
        self.assertEqual(json.loads(self.app.wait_for_line(r"^FIXTURE picked (.*)$").group(1)),
                         [])
        self.app.find("push button", "Pick files (Quick)").press()
        self.app.cancel_file_dialog(title="Pick files (Quick)")
        self.app.wait_for_line(r"^FIXTURE picked-quick \[\]$")


if __name__ == "__main__":
    uilab.main()
