"""Reading pictures back (ImageMagick): size and colours, to check that a screenshot
shows what it should (a dark theme is dark, a control is where it is said to be)."""

import re
import subprocess


def _magick(*args):
    return subprocess.run(["convert", *args], capture_output=True, text=True, check=True,
                          timeout=30).stdout.strip()


def size(path):
    """(width, height)."""
    w, h = _magick(path, "-format", "%w %h", "info:").split()
    return int(w), int(h)


def _rgb(text):
    m = re.search(r"\(([\d.]+)%?,([\d.]+)%?,([\d.]+)%?", text)
    if not m:
        raise ValueError(f"no colour in {text!r}")
    values = [float(v) for v in m.groups()]
    if "%" in text:
        values = [v * 255 / 100 for v in values]
    return tuple(round(v) for v in values)


def pixel(path, x, y):
    """(r, g, b) of one pixel, 0..255."""
    return _rgb(_magick(path, "-format", f"%[pixel:p{{{x},{y}}}]", "info:"))


def mean_colour(path, box=None):
    """(r, g, b) averaged over the picture or over box = (x, y, width, height)."""
    args = [path]
    if box:
        x, y, w, h = box
        args += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
    return _rgb(_magick(*args, "-resize", "1x1!", "-format", "%[pixel:p{0,0}]", "info:"))


def brightness(colour):
    """Relative brightness 0..1 of an (r, g, b) colour."""
    r, g, b = colour
    return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255
