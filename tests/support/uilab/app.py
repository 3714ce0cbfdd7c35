"""A program running on a lab desktop."""

import os
import re
import signal
import sys

from . import proc


class LineNotSeen(AssertionError):
    """The program did not print the awaited line in time."""


class App:
    def __init__(self, desktop, process):
        self.desktop = desktop
        self.process = process
        self.pid = process.pid
        self.name = process.name

    def __repr__(self):
        return f"<App {self.name} pid={self.pid}>"

    # -- output ---------------------------------------------------------------------

    @property
    def output(self):
        return self.process.output

    def lines(self, stream=None):
        """Every line printed so far (stdout and stderr in arrival order, or one)."""
        return self.output.lines(stream)

    def wait_for_line(self, pattern, timeout=10, stream=None, from_start=False):
        """Waits for a line matching the regular expression after the last line an
        earlier wait matched (or from the first line); returns the re.Match."""
        m = self.output.wait_for(pattern, timeout, stream=stream, from_start=from_start)
        if m is None:
            state = "is running" if self.running else f"ended with {self.exit_code}"
            tail = "\n".join(self.lines()[-25:])
            raise LineNotSeen(f"{self.name} printed no line matching {pattern!r} within "
                              f"{timeout:g} s; it {state}. Last lines:\n{tail}")
        return m

    def saw_line(self, pattern):
        """True when any line so far matches (no waiting, cursor untouched)."""
        regex = re.compile(pattern)
        return any(regex.search(line) for line in self.lines())

    # -- accessibility --------------------------------------------------------------

    def find(self, role=None, name=None, timeout=10, **criteria):
        """The first showing node of this program with this role and name (either may be
        None, name_re= / text_re= match by regular expression), waiting up to timeout."""
        return self.desktop.find(role=role, name=name, timeout=timeout, pid=self.pid,
                                 **criteria)

    def find_all(self, role=None, name=None, **criteria):
        return self.desktop.find_all(role=role, name=name, pid=self.pid, **criteria)

    def wait_gone(self, role=None, name=None, timeout=10, **criteria):
        """Waits until no showing node of this program matches."""
        proc.wait_until(lambda: not self.find_all(role=role, name=name, **criteria), timeout,
                        what=f"[{role}] {name!r} to disappear")

    def has(self, role=None, name=None, **criteria):
        return bool(self.find_all(role=role, name=name, **criteria))

    def focused_node(self, timeout=5):
        """The control that has the keyboard focus: the last focused node in tree order
        (the views and scopes that hold it are focused too)."""
        self.find(None, states=["focused"], timeout=timeout)
        return self.find_all(None, states=["focused"])[-1]

    def tab_to(self, name=None, name_re=None, limit=30, key="Tab"):
        """Presses Tab (or key) until the focused control has this name (or matches
        name_re); fails after limit presses. Returns the focused node."""
        pattern = re.compile(name_re) if name_re else None
        seen = []
        for _ in range(limit):
            self.key(key)
            node = self.focused_node()
            if (name is not None and node.name == name) or (pattern and pattern.search(node.name)):
                return node
            seen.append(node.name)
        raise AssertionError(f"{key} never reached {name or name_re!r}; focus went {seen}")

    def press(self, node):
        return node.press()

    def click(self, node):
        node.click()

    def text_of(self, node):
        return node.text

    def is_showing(self, node):
        return node.is_showing()

    def type_text(self, text, node=None):
        """Types real keys, into node (clicked first) or wherever the focus is."""
        if node is not None:
            node.click()
        else:
            self.ensure_focus()
        self.desktop.type_text(text)

    def key(self, *keys):
        """Presses keys by X11 name ("Return", "Escape", "ctrl+q", "Tab")."""
        self.ensure_focus()
        self.desktop.key(*keys)

    def answer_file_dialog(self, paths, title=None, timeout=10):
        """Chooses paths (one or a list) in the file dialog this program shows, typing
        them as a user would (see filepicker.py for what works), and waits until it
        closed."""
        from . import filepicker
        filepicker.answer(self, paths, title=title, timeout=timeout)

    def cancel_file_dialog(self, title=None, timeout=10):
        from . import filepicker
        filepicker.cancel(self, title=title, timeout=timeout)

    def dump(self):
        """The program's accessibility tree as text (for failure messages)."""
        return self.desktop.a11y.call("dump", pid=self.pid)

    # -- windows --------------------------------------------------------------------

    def windows(self):
        """Ids of this program's visible top-level windows."""
        return self.desktop.windows(pid=self.pid)

    def window_id(self, timeout=10, name=None):
        """The program's main window: the largest visible one (or the one whose title
        matches name), waiting for it to be mapped."""
        def look():
            ids = self.desktop.windows(pid=self.pid, name=name)
            if not ids:
                return None
            return max(ids, key=lambda w: self.desktop.window_geometry(w)[2:4])
        return proc.wait_until(look, timeout, what=f"a window of {self.name}")

    def geometry(self, window=None):
        """(x, y, width, height) of the window on the screen."""
        return self.desktop.window_geometry(window or self.window_id())

    # xdotool's --sync waits for the change to show; when there is nothing to change it
    # waits for seconds, so an unchanged size or place is left alone.

    def resize(self, width, height, window=None):
        window = window or self.window_id()
        if self.geometry(window)[2:] != (width, height):
            self.desktop.xdotool("windowsize", "--sync", str(window), str(width), str(height))

    def move(self, x, y, window=None):
        window = window or self.window_id()
        if self.geometry(window)[:2] != (x, y):
            self.desktop.xdotool("windowmove", "--sync", str(window), str(x), str(y))

    def screenshot(self, path, window=None):
        """Writes a PNG of the window's contents (no frame) and returns the path."""
        return self.desktop.screenshot(path, window=window or self.window_id())

    def focused(self):
        try:
            out = self.desktop.xdotool("getwindowfocus", "getwindowpid", check=False)
            return out.strip() == str(self.pid)
        except Exception:
            return False

    def ensure_focus(self, timeout=10):
        """Gives the main window the keyboard focus unless a window of ours has it, and
        waits until it has it: keys sent before would go elsewhere."""
        if self.focused():
            return
        self.desktop.xdotool("windowactivate", "--sync", str(self.window_id()), check=False)
        if not self.focused():
            self.desktop.xdotool("windowfocus", "--sync", str(self.window_id()), check=False)
        proc.wait_until(self.focused, timeout, what="the keyboard focus on the window")

    def close_by_keyboard(self, until, what, timeout=30):
        """Alt+F4, the window manager's close, then waits until until() holds. The window
        manager closes the window it holds as active, which is not always the one with the
        X focus while a window just mapped settles: the window is activated through the
        window manager first. If nothing happened after a while the keys are pressed once
        more, as a user would, and that is reported on stderr with what the window manager
        held as active."""
        window = self.window_id()
        for attempt in range(2):
            self.desktop.xdotool("windowactivate", "--sync", str(window), check=False)
            proc.wait_until(self.focused, 10, what="the keyboard focus on the window")
            self.desktop.key("alt+F4")
            wait = timeout / 3 if attempt == 0 else timeout
            try:
                return proc.wait_until(until, wait, what=what)
            except TimeoutError:
                if attempt:
                    raise
            active = self.desktop.tool(["xprop", "-root", "_NET_ACTIVE_WINDOW"]).strip()
            print(f"uilab: Alt+F4 to window {window:#x} had no effect after {wait:g} s "
                  f"({active}); pressing it again", file=sys.stderr)

    # -- life -----------------------------------------------------------------------

    @property
    def running(self):
        return self.process.running()

    @property
    def exit_code(self):
        """None while running; negative: ended by that signal."""
        return self.process.returncode

    def wait_exit(self, timeout=10):
        code = self.process.wait(timeout)
        if code is None:
            raise AssertionError(f"{self.name} still runs after {timeout:g} s")
        return code

    def terminate(self, timeout=5):
        """SIGTERM to the program (its orderly end), SIGKILL to the group after timeout;
        returns the exit code."""
        if self.running:
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        code = self.process.wait(timeout)
        self.process.stop(grace=2)
        return code if code is not None else self.process.returncode

    def kill(self):
        return self.process.stop(grace=0, sig=signal.SIGKILL)



def start_headless(host, argv, env=None, name=None, log_path=None):
    """Starts a program without a desktop (a headless test peer, a server) inside host;
    env adds to the test's environment (a None value removes a variable). Returns an App
    whose output can be awaited; end it with terminate()."""
    from . import desktop as _desktop, session
    base = {k: v for k, v in os.environ.items()
            if k not in _desktop._DROPPED and not k.startswith(_desktop._DROPPED_PREFIXES)}
    base.update(session.current().env_marker())
    base["QT_QPA_PLATFORM"] = "offscreen"
    for k, v in (env or {}).items():
        if v is None:
            base.pop(k, None)
        else:
            base[k] = str(v)
    process = proc.Process(host.wrap(argv), base, name=name or os.path.basename(argv[0]),
                           log_path=log_path)
    return App(None, process)
