"""Answering the file dialogs that a program opens on a lab desktop.

The lab's desktop has no XDG desktop portal and no platform theme, so Qt shows its own
dialogs: a QFileDialog (Qt Widgets) or, from QML, QtQuick.Dialogs' non-native dialogs
(which need the QML module Qt.labs.folderlistmodel: without it the program aborts when the
dialog opens). Both are answered here the way a user would, by typing paths:

- QFileDialog: its "File name:" (or "Directory:") line edit takes the path, or for
  several files a list of quoted absolute paths; Return accepts.
- QtQuick.Dialogs: Ctrl+L opens the location field, the path and Return accept a file
  (open or save); a folder is entered that way and then accepted with the dialog's first
  button; several files are chosen by Ctrl+clicking their names in the folder's list.
"""

import os
import time

from . import proc
from .a11y import NodeNotFound

_ACCEPT_NAMES = ("Open", "Save", "Choose", "Select Folder", "OK")


def _widgets_field(dialog):
    fields = dialog.find_all("text", name_re=r"^(File name|Directory):")
    return fields[0] if fields else None


def _accept_button(dialog):
    buttons = [b for b in dialog.find_all("push button") if b.name in _ACCEPT_NAMES]
    if not buttons:
        raise NodeNotFound("the file dialog has no accept button: " + dialog.dump())
    return buttons[0]


def answer(app, paths, title=None, timeout=10):
    """Chooses paths (one path or a list) in the file dialog that app shows (the one
    titled title, or the first showing dialog), and waits until the dialog closed."""
    paths = [paths] if isinstance(paths, (str, os.PathLike)) else list(paths)
    paths = [os.fspath(p) for p in paths]
    desktop = app.desktop
    dialog = app.find("dialog", name=title, timeout=timeout)
    field = _widgets_field(dialog)
    if field is not None:
        text = paths[0] if len(paths) == 1 else " ".join(f'"{p}"' for p in paths)
        field.set_text(text)
        field.focus()
        app.key("Return")
    elif len(paths) == 1:
        app.key("ctrl+l")
        desktop.type_text(paths[0])
        app.key("Return")
        time.sleep(0.2)
        if dialog.is_showing() and os.path.isdir(paths[0]):
            # A folder dialog entered the folder: accept it.
            _accept_button(dialog).press()
    else:
        folders = {os.path.dirname(p) for p in paths}
        if len(folders) != 1:
            raise ValueError("several files must come from one folder")
        app.key("ctrl+l")
        desktop.type_text(folders.pop())
        app.key("Return")
        for path in paths:
            label = dialog.find("label", os.path.basename(path), timeout=timeout)
            x, y = label.center
            desktop.xdotool("mousemove", str(x), str(y), "keydown", "ctrl",
                            "click", "1", "keyup", "ctrl")
        _accept_button(dialog).press()
    proc.wait_until(lambda: not dialog.is_showing(), timeout, what="the file dialog to close")


def cancel(app, title=None, timeout=10):
    """Closes the file dialog without a choice (Escape)."""
    dialog = app.find("dialog", name=title, timeout=timeout)
    app.key("Escape")
    proc.wait_until(lambda: not dialog.is_showing(), timeout, what="the file dialog to close")
