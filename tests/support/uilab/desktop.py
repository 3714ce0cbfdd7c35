"""One headless desktop: X server, window manager, session bus with the accessibility
bus, private home and XDG folders, and optionally a tray host, logind on a private system
bus and a default application that records what it was asked to open."""

import json
import os
import re
import shutil
import sys
import time

from . import a11y, proc, session
from .app import App
from .net import LocalHost

_HERE = os.path.dirname(os.path.abspath(__file__))
_WATCHER_TEMPLATE = os.path.join(_HERE, "templates", "statusnotifierwatcher.py")

# Session variables of the machine's own desktop that must not leak into the lab.
_DROPPED_PREFIXES = ("WAYLAND_", "XDG_", "DBUS_", "QT_", "GTK_", "GNOME_", "KDE_",
                     "GDK_", "AT_SPI_", "UILAB_DESKTOP")
_DROPPED = {"DISPLAY", "XAUTHORITY", "DESKTOP_SESSION", "SESSION_MANAGER", "BROWSER",
            "NO_AT_BRIDGE", "GIO_LAUNCHED_DESKTOP_FILE", "WINDOWID"}
_KEPT_QT = {"QT_LOGGING_RULES", "QT_DEBUG_PLUGINS", "QT_MESSAGE_PATTERN"}

# What the recorder is the default application for, unless a test adds more.
RECORDED_TYPES = [
    "text/plain", "text/x-shellscript", "text/html", "inode/directory",
    "application/octet-stream", "application/pdf", "application/zip", "application/json",
    "application/x-executable", "application/x-sharedlib", "application/x-pie-executable",
    "application/x-desktop", "image/png", "image/jpeg", "image/gif", "image/webp",
    "video/mp4", "audio/mpeg", "x-scheme-handler/http", "x-scheme-handler/https",
    "x-scheme-handler/file",
]

_RECORDER = """#!/usr/bin/python3 -B
import json, os, sys, time
with open({log!r}, "a") as f:
    f.write(json.dumps({{"argv": sys.argv[1:], "cwd": os.getcwd(), "time": time.time()}}) + "\\n")
"""

_serial = 0


def _log(message):
    if os.environ.get("UILAB_QUIET") != "1":
        print(f"uilab: {message}", file=sys.stderr, flush=True)


class Recorder:
    """The desktop's default application for files, folders and web links: it records
    each request instead of opening anything."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.log_path = os.path.join(desktop.root, "recorder.log")
        self.script = os.path.join(desktop.root, "bin", "uilab-recorder")
        self.types = []
        os.makedirs(os.path.dirname(self.script), exist_ok=True)
        with open(self.script, "w") as f:
            f.write(_RECORDER.format(log=self.log_path))
        os.chmod(self.script, 0o755)
        open(self.log_path, "a").close()
        self.set_default(*RECORDED_TYPES)

    def set_default(self, *mime_types):
        """Makes the recorder the default application for these types too."""
        self.types += [t for t in mime_types if t not in self.types]
        apps = os.path.join(self.desktop.data_home, "applications")
        os.makedirs(apps, exist_ok=True)
        with open(os.path.join(apps, "uilab-recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=UILab Recorder\n"
                    f"Exec={self.script} %u\nMimeType={';'.join(self.types)};\n"
                    "NoDisplay=true\n")
        with open(os.path.join(self.desktop.config_home, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n")
            for t in self.types:
                f.write(f"{t}=uilab-recorder.desktop\n")

    def opened(self):
        """Every request so far: [{"argv": [...], "cwd": ..., "time": ...}]."""
        with open(self.log_path) as f:
            return [json.loads(line) for line in f if line.strip()]

    def targets(self):
        """The first argument of every request (the path or address given)."""
        return [entry["argv"][0] if entry["argv"] else "" for entry in self.opened()]

    def wait_for_open(self, count=1, timeout=10):
        """Waits until at least count requests arrived; returns their targets."""
        return proc.wait_until(lambda: len(self.opened()) >= count and self.targets(),
                               timeout, what=f"{count} request(s) to the default application")

    def clear(self):
        open(self.log_path, "w").close()


class Desktop:
    """A headless desktop. Build it, use it, close() it (or use `with`)."""

    def __init__(self, host=None, size=(1280, 800), wm=True, tray=True, logind=False,
                 recorder=True, name=None):
        global _serial
        _serial += 1
        self.host = host or LocalHost()
        self.size = tuple(size)
        run = session.current()
        self.name = name or f"desktop{_serial}"
        self.marker = f"{run.id}/{_serial}"
        self.root = os.path.join(run.dir, self.name)
        self.apps = []
        self._procs = []  # in order of start
        self.a11y = None
        self.tray = None
        self.logind = None
        self.recorder = None
        self.system_bus = None
        self.timings = {}
        self._closed = False
        self._typable = set()
        self._spare_keycodes = None
        started = time.monotonic()
        try:
            self._make_folders()
            self._start_x()
            self._start_session_bus()
            if wm:
                self._start_wm()
            self._start_a11y()
            if logind:
                self._start_logind()
            if tray:
                self._start_tray()
            if recorder:
                self.recorder = Recorder(self)
            self.a11y.call("ping")
        except BaseException:
            self.close()
            raise
        self.timings["total"] = time.monotonic() - started
        _log(f"{self.name} on {self.host.name} display :{self.display} up in "
             f"{self.timings['total']:.2f} s ({self._timing_text()})")

    def _timing_text(self):
        return ", ".join(f"{k} {v:.2f}" for k, v in self.timings.items() if k != "total")

    # -- start-up -------------------------------------------------------------------

    def _make_folders(self):
        self.home = os.path.join(self.root, "home")
        self.runtime_dir = os.path.join(self.root, "runtime")
        self.config_home = os.path.join(self.home, ".config")
        self.data_home = os.path.join(self.home, ".local", "share")
        self.cache_home = os.path.join(self.home, ".cache")
        self.state_home = os.path.join(self.home, ".local", "state")
        self.logs = os.path.join(self.root, "logs")
        for d in (self.root, self.home, self.runtime_dir, self.config_home, self.data_home,
                  self.cache_home, self.state_home, self.logs):
            os.makedirs(d, mode=0o700, exist_ok=True)
            os.chmod(d, 0o700)
        base = {k: v for k, v in os.environ.items()
                if k not in _DROPPED and (k in _KEPT_QT or not k.startswith(_DROPPED_PREFIXES))}
        base.update({
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_DATA_HOME": self.data_home,
            "XDG_CACHE_HOME": self.cache_home,
            "XDG_STATE_HOME": self.state_home,
            "XDG_DATA_DIRS": "/usr/local/share:/usr/share",
            "XDG_CONFIG_DIRS": "/etc/xdg",
            "XDG_SESSION_TYPE": "x11",
            "LANG": os.environ.get("UILAB_LANG", "C.UTF-8"),
            proc.RUN_MARKER: session.current().id,
            "UILAB_DESKTOP": self.marker,
            # Without a bus of our own, programs must not reach the machine's system bus.
            "DBUS_SYSTEM_BUS_ADDRESS": f"unix:path={self.root}/no-system-bus",
        })
        base.pop("LC_ALL", None)
        self.env = base

    def _spawn(self, name, argv, capture=True, **kwargs):
        p = proc.Process(self.host.wrap(argv), self.env, name=name,
                         log_path=os.path.join(self.logs, f"{name}.log"), capture=capture,
                         **kwargs)
        self._procs.append(p)
        return p

    def _wait_line(self, p, pattern, timeout, what):
        m = p.output.wait_for(pattern, timeout)
        if m is None:
            raise RuntimeError(f"{what} did not start: " + "\n".join(p.output.lines()[-10:]))
        return m

    def _start_x(self):
        t = time.monotonic()
        read_fd, write_fd = os.pipe()
        try:
            w, h = self.size
            # Only the abstract socket, which exists per network namespace: programs of
            # other namespaces (other hosts, parallel tests) can neither reach this
            # server nor clobber its socket file, and every namespace may have its :0.
            self.xvfb = self._spawn("xvfb", [
                "Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{w}x{h}x24",
                "-nolisten", "tcp", "-nolisten", "unix", "-noreset", "-dpi", "96"],
                pass_fds=(write_fd,))
            os.close(write_fd)
            write_fd = -1
            number = b""
            deadline = time.monotonic() + 20
            os.set_blocking(read_fd, False)
            while not number.endswith(b"\n"):
                if not self.xvfb.running() or time.monotonic() > deadline:
                    raise RuntimeError("Xvfb did not start: " + self.xvfb.output.text())
                try:
                    chunk = os.read(read_fd, 16)
                except BlockingIOError:
                    time.sleep(0.02)
                    continue
                if not chunk:
                    raise RuntimeError("Xvfb did not start: " + self.xvfb.output.text())
                number += chunk
        finally:
            os.close(read_fd)
            if write_fd >= 0:
                os.close(write_fd)
        self.display = int(number.strip())
        self.env["DISPLAY"] = f":{self.display}"
        self.timings["x"] = time.monotonic() - t

    def _start_session_bus(self):
        t = time.monotonic()
        address = f"unix:path={self.runtime_dir}/bus"
        self.session_bus_process = self._spawn("session-bus", [
            "dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={address}",
            "--print-address=1"])
        self.session_bus = self._wait_line(self.session_bus_process, r"^unix:", 10,
                                           "the session bus").string.strip()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.session_bus
        self.timings["session bus"] = time.monotonic() - t

    def _start_wm(self):
        t = time.monotonic()
        self.wm = self._spawn("openbox", ["openbox", "--sm-disable"])

        def managed():
            out = self.tool(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
            return "window id" in out
        proc.wait_until(managed, 10, interval=0.05, what="openbox to manage the screen")
        self.timings["wm"] = time.monotonic() - t

    def _start_a11y(self):
        t = time.monotonic()
        # What a screen reader does: switch accessibility on for every program of the
        # session, which also starts the accessibility bus.
        self.tool(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                   "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                   "string:org.a11y.Status", "string:IsEnabled", "variant:boolean:true"])
        self.tool(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                   "/org/a11y/bus", "org.a11y.Bus.GetAddress"])
        self.a11y = a11y.Driver(self.host, self.env,
                                log_path=os.path.join(self.logs, "a11y-driver.log"))
        self.timings["a11y"] = time.monotonic() - t

    def _start_logind(self):
        from .logind import Logind
        t = time.monotonic()
        address = f"unix:path={self.root}/system-bus"
        self.system_bus_process = self._spawn("system-bus", [
            "dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={address}",
            "--print-address=1"])
        self.system_bus = self._wait_line(self.system_bus_process, r"^unix:", 10,
                                          "the system bus").string.strip()
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self.system_bus
        self.logind_process = self._spawn("logind", [
            sys.executable, "-B", "-m", "dbusmock", "--system", "--template", "logind"])
        self.logind = Logind(self.system_bus)
        proc.wait_until(lambda: self.logind.bus.name_has_owner("org.freedesktop.login1"), 10,
                        what="the logind mock")
        self.timings["logind"] = time.monotonic() - t

    def _start_tray(self):
        from .tray import TrayHost
        t = time.monotonic()
        self.tray_process = self._spawn("tray", [
            sys.executable, "-B", "-m", "dbusmock", "--session", "--template",
            _WATCHER_TEMPLATE])
        self.tray = TrayHost(self.session_bus)
        proc.wait_until(lambda: self.tray.bus.name_has_owner("org.kde.StatusNotifierWatcher"),
                        10, what="the tray host")
        self.timings["tray"] = time.monotonic() - t

    # -- tools ------------------------------------------------------------------------

    def tool(self, argv, check=True, timeout=20):
        """Runs a short tool on this desktop (its host, display and buses); its stdout."""
        return proc.run(self.host.wrap(argv), env=self.env, check=check,
                        timeout=timeout).stdout

    def xdotool(self, *args, check=True):
        return self.tool(["xdotool", *args], check=check)

    # -- programs -----------------------------------------------------------------------

    def program_env(self, extra=None):
        env = dict(self.env)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
        })
        if extra:
            for k, v in extra.items():
                if v is None:
                    env.pop(k, None)
                else:
                    env[k] = str(v)
        return env

    def launch(self, argv, env=None, cwd=None, name=None):
        """Starts a program on this desktop (X11, accessibility on, the desktop's buses
        and folders; env adds to that, a None value removes a variable). It starts in
        the desktop's home folder unless cwd says otherwise."""
        name = name or os.path.basename(argv[0])
        p = proc.Process(self.host.wrap(argv), self.program_env(env), name=name,
                         cwd=cwd or self.home,
                         log_path=os.path.join(self.logs, f"{name}-{len(self.apps)}.log"))
        app = App(self, p)
        self.apps.append(app)
        return app

    @property
    def parcelo_home(self):
        """The program's preferences and received files on this desktop (a state.Home):
        seed them before a launch, read them after."""
        from .state import Home
        return Home(self.config_home, self.data_home)

    def launch_parcelo(self, args=(), env=None, prefs=None, build_dir=None):
        """Starts the real program from the build folder; prefs (a dict) are merged into
        its preferences file first (e.g. {"welcome_completed": True, "locale": "de"})."""
        from . import paths
        if prefs:
            self.parcelo_home.update_prefs(**prefs)
        return self.launch([paths.parcelo(build_dir), *args], env=env, name="parcelo")

    # -- accessibility --------------------------------------------------------------------

    def find(self, role=None, name=None, timeout=10, pid=None, app=None, within=None,
             showing=True, name_re=None, text_re=None, states=None):
        """The first node (depth first) that matches every given criterion, waiting up to
        timeout seconds. showing=True skips hidden nodes and their subtrees."""
        info = self.a11y.call("find", crit=_criteria(role, name, pid, app, within, showing,
                                                     name_re, text_re, states),
                              timeout=timeout)
        return a11y.Node(self, info[0])

    def find_all(self, role=None, name=None, pid=None, app=None, within=None, showing=True,
                 name_re=None, text_re=None, states=None, count=None, timeout=0):
        """Every matching node; with count, waits up to timeout for exactly that many."""
        infos = self.a11y.call("find", crit=_criteria(role, name, pid, app, within, showing,
                                                      name_re, text_re, states),
                               all=True, count=count, timeout=timeout)
        return [a11y.Node(self, i) for i in infos]

    def applications(self):
        return self.a11y.call("applications")

    # -- input ----------------------------------------------------------------------------

    # No "mousemove --sync" here: it waits for the pointer to move, and when the pointer
    # is already there it hangs for seconds. One xdotool's requests reach the server in
    # order, so the click lands where the move went anyway.

    def click(self, x, y, button=1):
        self.xdotool("mousemove", str(x), str(y), "click", str(button))

    def move_pointer(self, x, y):
        self.xdotool("mousemove", str(x), str(y))

    def type_text(self, text, delay_ms=5):
        """Types text with real key events into the focused window."""
        self._make_typable(text)
        self.xdotool("type", "--delay", str(delay_ms), "--", text)

    def _make_typable(self, text):
        # xdotool types a character that the keyboard map lacks by mapping it to a spare
        # key for a moment, and a program that reads the key after the map was put back
        # gets nothing (this happens on a busy machine). So such characters get a spare
        # key of their own for the desktop's life: the X server tells every program of
        # the new map before any key that uses it.
        missing = sorted({c for c in text if not c.isascii()} - self._typable)
        if not missing:
            return
        if self._spare_keycodes is None:
            table = self.tool(["xmodmap", "-pke"])
            self._spare_keycodes = [int(m.group(1)) for m in
                                    re.finditer(r"^keycode\s+(\d+)\s*=\s*$", table,
                                                re.MULTILINE)]
        if len(missing) > len(self._spare_keycodes):
            raise ValueError("more different non-ASCII characters than spare keys")
        expressions = []
        for char in missing:
            keysym = f"U{ord(char):04X}"
            expressions += ["-e", f"keycode {self._spare_keycodes.pop()} = {keysym} {keysym}"]
        self.tool(["xmodmap", *expressions])
        self._typable.update(missing)

    def key(self, *keys):
        self.xdotool("key", "--delay", "20", "--", *keys)

    def drag(self, start, end, steps=12, step_delay=0.05, hold=0.15):
        """A real drag with the left button from start to end (each a node or (x, y)):
        press, move in steps, release; about 1 s."""
        x0, y0 = start.center if hasattr(start, "center") else start
        x1, y1 = end.center if hasattr(end, "center") else end
        args = ["mousemove", str(x0), str(y0), "sleep", str(hold), "mousedown", "1"]
        for i in range(1, steps + 1):
            x = x0 + (x1 - x0) * i // steps
            y = y0 + (y1 - y0) * i // steps
            args += ["sleep", str(step_delay), "mousemove", str(x), str(y)]
        # A pause before the release lets the target answer the last position first.
        args += ["sleep", str(hold), "mouseup", "1"]
        self.xdotool(*args)

    def drop_files(self, files, onto, steps=12):
        """A stand-in file manager drags these files onto a node or (x, y); returns the
        action the drop ended with ("copy", or "ignore" when it was refused)."""
        from . import dnd
        return dnd.drop_files(self, files, onto, steps=steps)

    def drag_out(self, start, steps=12, timeout=10):
        """Drags from a node or (x, y) onto a stand-in file manager; returns what it got:
        {"formats", "urls", "text", "action"}."""
        from . import dnd
        return dnd.drag_out(self, start, steps=steps, timeout=timeout)

    # -- windows and pictures ---------------------------------------------------------------

    def windows(self, pid=None, name=None):
        """Ids of visible top-level windows, of one process and/or with a title matching
        the regular expression name."""
        args = ["search", "--all", "--onlyvisible"]
        if pid is not None:
            args += ["--pid", str(pid)]
        args += ["--name", name or ""]
        out = self.xdotool(*args, check=False)
        return [int(w) for w in out.split()]

    def window_geometry(self, window):
        """(x, y, width, height) of a window's contents on the screen. (xdotool's
        getwindowgeometry counts a reparenting window manager's frame offset twice.)"""
        out = self.tool(["xwininfo", "-id", str(window)])
        values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)", out,
                                 re.MULTILINE))
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def screenshot(self, path, window=None):
        """PNG of one window (its contents) or of the whole screen."""
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        target = str(window) if window is not None else "root"
        self.tool(["import", "-window", target, f"png:{path}"])
        return path

    # -- diagnostics ------------------------------------------------------------------------

    def collect(self, folder):
        """Saves what helps to understand a failure: a picture of the screen, each
        program's output and accessibility tree."""
        os.makedirs(folder, exist_ok=True)
        try:
            self.screenshot(os.path.join(folder, "screen.png"))
        except Exception as e:  # the X server itself may be what failed
            _log(f"no screenshot: {e}")
        for i, app in enumerate(self.apps):
            base = os.path.join(folder, f"{i}-{app.name}")
            with open(base + ".log", "w") as f:
                f.write(app.output.text())
            if app.running:
                try:
                    with open(base + ".tree.txt", "w") as f:
                        f.write(app.dump())
                except Exception as e:
                    _log(f"no tree of {app.name}: {e}")
        for name in os.listdir(self.logs):
            shutil.copy(os.path.join(self.logs, name), os.path.join(folder, "desktop-" + name))

    # -- tear-down --------------------------------------------------------------------------

    def close_apps(self):
        for app in reversed(self.apps):
            if app.running:
                app.terminate(timeout=3)
            app.process.stop(grace=1)
        self.apps = []

    def reset(self):
        """Forgets what the services recorded (default application requests, logind
        calls), so the next test starts from a clean slate."""
        if self.recorder:
            self.recorder.clear()
        if self.logind:
            self.logind.clear_calls()

    def close(self):
        """Stops everything in reverse order of start; safe to call twice."""
        if self._closed:
            return
        self._closed = True
        self.close_apps()
        if self.a11y is not None:
            self.a11y.close()
        for p in reversed(self._procs):
            p.stop(grace=2)
        # D-Bus activated services (the accessibility bus and registry) left their
        # parent's group: find them by the desktop's mark.
        proc.kill_marked(self.marker, key="UILAB_DESKTOP")
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _criteria(role, name, pid, app, within, showing, name_re, text_re, states):
    return {
        "role": role, "name": name, "pid": pid, "app": app,
        "within": within.ref if within is not None else None, "showing": showing,
        "name_re": name_re, "text_re": text_re, "states": list(states or ()),
    }
