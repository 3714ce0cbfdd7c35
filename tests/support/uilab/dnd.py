"""Drag and drop with a stand-in file manager (the uilab-dnd helper, a Qt Widgets
program): real XDND between two X clients, carried by real pointer motion.

    desktop.drop_files(files, onto)     the helper drags files onto a point of a window
    desktop.drag_out(start)             a drag from start ends on the helper, which tells
                                        what it received
"""

import json
import os

from . import paths

_PAD = (220, 160)
_MARGIN = 10


def _place_away_from(desktop, point):
    """Geometry for the helper's window in the screen corner farthest from point, so it
    never covers the place a drag goes to."""
    width, height = desktop.size
    px, py = point
    x = _MARGIN if px > width / 2 else width - _PAD[0] - _MARGIN
    y = _MARGIN if py > height / 2 else height - _PAD[1] - _MARGIN
    return (x, y, *_PAD)


def _point(target):
    return target.center if hasattr(target, "center") else tuple(target)


def _start(desktop, mode, geometry, files=()):
    x, y, w, h = geometry
    helper = desktop.launch([paths.dnd_helper(), mode, "--place", f"{x},{y},{w},{h}",
                             *[os.fspath(f) for f in files]], name=f"uilab-dnd-{mode}")
    m = helper.wait_for_line(r"^DND ready (.*)$", timeout=20)
    window = json.loads(m.group(1))["window"]
    # Where the window really is (a window manager may have placed it elsewhere).
    gx, gy, gw, gh = helper.desktop.window_geometry(window)
    helper.drag_point = (gx + gw // 2, gy + gh // 2)
    return helper


def start_source(desktop, files, geometry=None, away_from=(0, 0)):
    """A helper window that starts a drag of these files (file URLs, copy) when the left
    button is pressed on it and moved; returns its App (drag_point: its centre)."""
    return _start(desktop, "source", geometry or _place_away_from(desktop, away_from), files)


def start_target(desktop, geometry=None, away_from=(0, 0)):
    """A helper window that accepts any drop and prints it; returns its App."""
    return _start(desktop, "target", geometry or _place_away_from(desktop, away_from))


def drop_files(desktop, files, onto, steps=12):
    """Drags files from the helper onto a node or an (x, y) point; returns the action
    the drop ended with ("copy", or "ignore" when refused)."""
    point = _point(onto)
    source = start_source(desktop, files, away_from=point)
    try:
        desktop.drag(source.drag_point, point, steps=steps)
        m = source.wait_for_line(r"^DND drag-finished (.*)$", timeout=10)
        action = json.loads(m.group(1))["action"]
        if action != "ignore":
            # The target fetches the data after the drop: the source must live on
            # until the target says it is done.
            source.wait_for_line(r"^DND target-finished", timeout=10, from_start=True)
        return action
    finally:
        source.terminate(timeout=2)


def drag_out(desktop, start, steps=12, timeout=10):
    """Drags from a node or point onto the helper; returns what the helper received:
    {"formats": [...], "urls": [...], "text": ..., "action": ...}."""
    point = _point(start)
    target = start_target(desktop, away_from=point)
    try:
        desktop.drag(point, target.drag_point, steps=steps)
        m = target.wait_for_line(r"^DND dropped (.*)$", timeout=timeout)
        return json.loads(m.group(1))
    finally:
        target.terminate(timeout=2)
