"""Pictures of every screen: the program on a lab desktop with a prepared state (paired
and nearby headless peers on a link of their own, received files), at each size, theme
and language, through every scene of scenes.SCENES, written as
<out>/<scene>-<width>x<height>-<theme>-<language>.png.

    scripts/screenshots [--sizes 900x680,600x800] [--themes light,dark]
                        [--languages en,de,ja,ar] [--scenes window,...] [--peers 3]
                        [--program PATH] [--list]
"""

import argparse
import datetime
import os
import subprocess
import sys
import time

from . import paths, scenes, session
from .desktop import Desktop
from .net import Network
from .state import PreparedState

SIZES = [(900, 680), (600, 800)]
THEMES = ["light", "dark"]
LANGUAGES = ["en", "de", "ja", "ar"]
SCREEN = (1280, 1024)
# What makes two runs draw the same pixels: the link's addresses, the identities (kept in
# the build folder after the first run) and the moment the received files are dated from.
SUBNET = "10.88.1"
# Qt seeds its hash tables anew in every process, and the order in which Qt Quick walks
# a set of text nodes decides where their glyphs land in the distance-field atlas: the
# same text then comes out one or two levels different inside its glyphs. A fixed seed
# fixes that order. (Every program the pictures show gets it: the gallery too.)
PROGRAM_ENV = {"QT_HASH_SEED": "0"}
NOW = datetime.datetime(2026, 3, 14, 15, 30, tzinfo=datetime.timezone.utc)


class NoWindow(RuntimeError):
    pass


class Shot:
    """What a scene works with; see scenes.py."""

    def __init__(self, runner, app, scene, size, theme, language):
        self.runner = runner
        self.app = app
        self.desktop = app.desktop
        self.state = runner.state
        self.scene = scene
        self.size = size
        self.theme = theme
        self.language = language

    def file_name(self, name=None):
        w, h = self.size
        return f"{name or self.scene.name}-{w}x{h}-{self.theme}-{self.language}.png"

    def capture(self, name=None):
        """Waits until the window stops changing, then writes its picture; returns the
        path."""
        path = os.path.join(self.runner.out_dir, self.file_name(name))
        window = self.app.window_id()
        self.runner.park_pointer(window)
        pixels = self.runner.settled_pixels(window)
        if self.app.find_all(None, states=["focused", "editable"]):
            pixels = self.runner.one_blink_phase(window, pixels)
        w, h = self.desktop.window_geometry(window)[2:]
        subprocess.run(["convert", "-size", f"{w}x{h}", "-depth", "8", "rgb:-", "-strip",
                        f"png:{path}"], input=pixels, check=True, timeout=30)
        self.runner.written.append(path)
        self.runner.log(f"wrote {os.path.basename(path)}")
        return path


class Runner:
    def __init__(self, out_dir, program=None, program_args=(), sizes=SIZES, themes=THEMES,
                 languages=LANGUAGES, scene_names=None, peers=3, log=None):
        self.out_dir = out_dir
        self.program = program
        self.program_args = list(program_args)
        self.sizes = [tuple(s) for s in sizes]
        self.themes = list(themes)
        self.languages = list(languages)
        known = {s.name: s for s in scenes.SCENES}
        unknown = [n for n in scene_names or () if n not in known]
        if unknown:
            raise ValueError(f"no scene {', '.join(unknown)} (scenes: {', '.join(known)})")
        self.scenes = [known[n] for n in scene_names] if scene_names else list(scenes.SCENES)
        self.peers = peers
        self.log = log or (lambda message: print(f"screenshots: {message}", file=sys.stderr,
                                                 flush=True))
        self.written = []
        self.state = None
        self.desktop = None
        self.timings = {}

    # -- pictures ---------------------------------------------------------------------

    def grab(self, window):
        return subprocess.run(self.desktop.host.wrap(["import", "-window", str(window),
                                                      "-depth", "8", "rgb:-"]),
                              env=self.desktop.env, capture_output=True, check=True,
                              timeout=30).stdout

    def park_pointer(self, window):
        """Moves the pointer off the window, to a corner of the screen the window leaves
        free: a row or button under the pointer (where the last click left it) shows a
        hover layer or a tool tip, and whether it does depends on timing."""
        x, y, w, h = self.desktop.window_geometry(window)
        sw, sh = self.desktop.size
        spot = next(((px, py) for px, py in ((sw - 1, sh - 1), (0, sh - 1), (sw - 1, 0), (0, 0))
                     if not (x <= px < x + w and y <= py < y + h)), (sw - 1, sh - 1))
        self.desktop.move_pointer(*spot)

    def settled_pixels(self, window, timeout=5.0, interval=0.25):
        """The window's pixels once two pictures in a row are the same (animations and
        late layout done), or the last picture after timeout."""
        deadline = time.monotonic() + timeout
        previous = self.grab(window)
        while time.monotonic() < deadline:
            time.sleep(interval)
            current = self.grab(window)
            if current == previous:
                return current
            previous = current
        self.log(f"window {window} still changing after {timeout:g} s; taking it as it is")
        return previous

    def one_blink_phase(self, window, settled, period=1.0, interval=0.1):
        """The picture of a window whose text field shows a blinking cursor, always in the
        same phase: a settled picture has the cursor shown or not by chance. Pictures
        taken over a whole blink period give both phases; of the two, the one whose bytes
        sort first. Anything else (a third picture: something else moves) leaves the
        settled picture as it was."""
        seen = {settled}
        deadline = time.monotonic() + period * 1.3
        while time.monotonic() < deadline:
            time.sleep(interval)
            seen.add(self.grab(window))
            if len(seen) > 2:
                self.log(f"window {window} changes beyond a blinking cursor; taking it as "
                         f"it settled")
                return settled
        return min(seen)

    # -- the program ----------------------------------------------------------------------

    def launch(self):
        argv = [self.program or paths.parcelo(), *self.program_args]
        app = self.desktop.launch(argv, env=PROGRAM_ENV, name=os.path.basename(argv[0]))
        try:
            app.window_id(timeout=30)
        except TimeoutError:
            tail = "\n".join(app.lines()[-20:])
            app.terminate()
            raise NoWindow(f"{argv[0]} showed no window within 30 s. Its last lines:\n{tail}")
        return app

    def fit(self, app, size):
        window = app.window_id()
        app.resize(*size, window=window)
        if app.geometry(window)[2:] != tuple(size):
            self.log(f"the window took {app.geometry(window)[2:]} for {size}")

    # -- the whole run --------------------------------------------------------------------

    def run(self):
        os.makedirs(self.out_dir, exist_ok=True)
        started = time.monotonic()
        with Network(hosts=1 + self.peers, subnet=SUBNET) as network:
            self.desktop = Desktop(host=network[0], size=SCREEN, wm=True, tray=True,
                                   name="screenshots")
            try:
                t = time.monotonic()
                self.stagger(network.hosts[1:])
                self.state = PreparedState(
                    self.desktop, network.hosts[1:], now=NOW,
                    keep_identities_in=os.path.join(paths.build_dir(),
                                                    "screenshots-identities")).prepare()
                self.state.start_peers()
                self.timings["prepare"] = time.monotonic() - t
                for theme in self.themes:
                    for language in self.languages:
                        self.round(theme, language)
            finally:
                if self.state:
                    self.state.stop_peers()
                self.desktop.close()
        self.timings["total"] = time.monotonic() - started
        self.log(f"{len(self.written)} pictures in {self.out_dir} in "
                 f"{self.timings['total']:.1f} s (state {self.timings.get('prepare', 0):.1f} s)")
        return self.written

    @staticmethod
    def stagger(peers):
        """Paces each peer's outgoing traffic slower than the one before (the first, which
        takes the transfer, not at all), so that their answers to one announcement arrive
        in a fixed order: arriving within milliseconds, the peers were listed in either
        order, and the order in which texts first show decides where their glyphs land in
        the program's distance-field atlas (a level or two inside the glyphs). This kernel
        has no netem, so the delay is a token bucket's: an answer of a few kB takes a few
        hundred ms more for each step."""
        for i, host in enumerate(peers[1:], 1):
            host.run(["tc", "qdisc", "replace", "dev", host.interface, "root", "tbf",
                      "rate", f"{64 // i}kbit", "burst", "1600", "latency", "5s"])

    def round(self, theme, language):
        self.state.home.update_prefs(theme_mode=theme, locale=language)
        app = self.launch()
        try:
            for size in self.sizes:
                self.fit(app, size)
                for scene in self.scenes:
                    if scene.fresh:
                        app.terminate()
                        app = self.launch()
                        self.fit(app, size)
                    shot = Shot(self, app, scene, size, theme, language)
                    scene.run(shot)
                    # A scene may have started the program again.
                    app = shot.app
        finally:
            app.terminate()


def _pairs(text):
    out = []
    for part in text.split(","):
        w, _, h = part.partition("x")
        out.append((int(w), int(h)))
    return out


def main(argv=None):
    parser = argparse.ArgumentParser(prog="scripts/screenshots", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(paths.build_dir(), "screenshots"))
    parser.add_argument("--sizes", type=_pairs, default=SIZES)
    parser.add_argument("--themes", type=lambda t: t.split(","), default=THEMES)
    parser.add_argument("--languages", type=lambda t: t.split(","), default=LANGUAGES)
    parser.add_argument("--scenes", type=lambda t: t.split(","), default=None)
    parser.add_argument("--peers", type=int, default=3)
    parser.add_argument("--program", default=None,
                        help="program to show instead of the build's parcelo")
    parser.add_argument("--list", action="store_true", help="list the scenes and stop")
    args = parser.parse_args(argv)
    if args.list:
        for s in scenes.SCENES:
            print(s.name)
        return 0
    reason = session.cannot_run_here() or session.missing_prerequisites()
    if reason:
        print(f"screenshots: cannot run: {reason}", file=sys.stderr)
        return 2
    session.ensure_isolated()
    session.clean_stale_runs()
    run = session.current()
    try:
        Runner(args.out, program=args.program, sizes=args.sizes, themes=args.themes,
               languages=args.languages, scene_names=args.scenes, peers=args.peers).run()
    except (NoWindow, ValueError) as e:
        print(f"screenshots: {e}", file=sys.stderr)
        return 1
    finally:
        run.finish()
    return 0


if __name__ == "__main__":
    sys.exit(main())
