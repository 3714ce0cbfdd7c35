"""Answering the file dialogs that a program opens on a lab desktop.

The lab's desktop has no XDG desktop portal and no platform theme, so Qt shows its own
dialogs: a QFileDialog (Qt Widgets) or, from QML, QtQuick.Dialogs' non-native dialogs
(which need the QML module Qt.labs.folderlistmodel: without it the program aborts when the
dialog opens). Both are answered here the way a user would, by typing paths:

- QFileDialog: its "File name:" (or "Directory:") line edit takes the path, or for
  several files a list of quoted absolute paths; Return accepts.
- QtQuick.Dialogs: Ctrl+L opens the location field; a file path and Return accept a file
  (open or save). A folder is chosen by entering its parent, clicking its name in the list
  and clicking the accept button (entering the folder itself and accepting does nothing).
  In Qt 6.4 this dialog selects one file only, even with FileDialog.OpenFiles: a program
  that must take several files at once uses QFileDialog (or the portal's dialog, which
  the lab does not have).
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


def _path_bar_field(dialog):
    """The text field of the dialog's path bar (the bar that starts with "/"), or None."""
    for bar in dialog.find_all("page tab list", showing=None):
        children = bar.children()
        if any(c.role == "push button" and c.name == "/" for c in children):
            for c in children:
                if c.role == "text":
                    return c
    return None


def _location_field(dialog):
    field = _path_bar_field(dialog)
    if field is None:
        raise NodeNotFound("the file dialog has no path bar: " + dialog.dump())
    return field


def _file_dialog(app, title, timeout):
    """The dialog titled title, or else the first showing file dialog of either kind: a
    snackbar still on screen is a dialog too, and comes first."""
    if title is not None:
        return app.find("dialog", name=title, timeout=timeout)
    return proc.wait_until(
        lambda: next((d for d in app.find_all("dialog")
                      if _widgets_field(d) is not None or _path_bar_field(d) is not None),
                     None),
        timeout, what="a file dialog")


def _poll(predicate, seconds):
    end = time.monotonic() + seconds
    while not predicate():
        if time.monotonic() > end:
            return False
        time.sleep(0.05)
    return True


def _enter_location(app, dialog, path, timeout):
    """Ctrl+L, the path, Return, checking each step: a dialog that has just opened may not
    take keys yet, and on a busy machine the first ones can get lost."""
    field = _location_field(dialog)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if not field.is_showing():
            app.key("ctrl+l")
            if not _poll(field.is_showing, 2):
                continue
        app.key("ctrl+a")
        app.desktop.type_text(path)
        if _poll(lambda: field.text == path, 2):
            app.key("Return")
            return
    raise AssertionError(f"could not enter {path!r} in the file dialog's path field")


def answer(app, paths, title=None, timeout=10):
    """Chooses paths (one path or a list) in the file dialog that app shows (the one
    titled title, or the first showing dialog), and waits until the dialog closed."""
    paths = [paths] if isinstance(paths, (str, os.PathLike)) else list(paths)
    paths = [os.fspath(p) for p in paths]
    dialog = _file_dialog(app, title, timeout)
    field = _widgets_field(dialog)
    if field is not None:
        text = paths[0] if len(paths) == 1 else " ".join(f'"{p}"' for p in paths)
        field.set_text(text)
        field.focus()
        app.key("Return")
    elif len(paths) > 1:
        raise ValueError("Qt Quick's own file dialog selects one file only (Qt 6.4)")
    elif os.path.isdir(paths[0]):
        parent, name = os.path.split(paths[0].rstrip("/"))
        _enter_location(app, dialog, parent, timeout)
        dialog.find("label", name, timeout=timeout).click()
        _accept_button(dialog).click()
    else:
        _enter_location(app, dialog, paths[0], timeout)
    proc.wait_until(lambda: not dialog.is_showing(), timeout, what="the file dialog to close")


def cancel(app, title=None, timeout=10):
    """Closes the file dialog without a choice (Escape)."""
    dialog = _file_dialog(app, title, timeout)
    app.key("Escape")
    proc.wait_until(lambda: not dialog.is_showing(), timeout, what="the file dialog to close")
