"""What a screen reader sees: the test side of a desktop's accessibility driver."""

import json
import os
import subprocess
import sys
import threading

from . import proc

_DRIVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "_driver.py")


class NodeNotFound(AssertionError):
    """No accessible node matched in time. An AssertionError, so unittest reports the
    test as failed (the program did not show what it should), not as broken."""


class DriverError(RuntimeError):
    pass


class Driver:
    """One driver process per desktop (see _driver.py)."""

    def __init__(self, host, env, log_path=None):
        argv = host.wrap([sys.executable, "-B", _DRIVER])
        self._lock = threading.Lock()
        self._stderr = open(log_path, "ab") if log_path else subprocess.DEVNULL
        self.popen = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=self._stderr,
                                      preexec_fn=proc._die_with_parent, process_group=0,
                                      text=True, bufsize=1)

    def call(self, op, **args):
        request = json.dumps({"op": op, **args})
        with self._lock:
            if self.popen.poll() is not None:
                raise DriverError(f"the accessibility driver has ended ({self.popen.poll()})")
            self.popen.stdin.write(request + "\n")
            self.popen.stdin.flush()
            line = self.popen.stdout.readline()
        if not line:
            raise DriverError("the accessibility driver ended during " + op)
        answer = json.loads(line)
        if answer["ok"]:
            return answer["result"]
        if answer.get("kind") == "not-found":
            raise NodeNotFound(answer["error"])
        raise DriverError(answer["error"])

    def close(self):
        if self.popen.poll() is None:
            try:
                self.popen.stdin.close()
            except OSError:
                pass
            try:
                self.popen.wait(2)
            except subprocess.TimeoutExpired:
                self.popen.kill()
                self.popen.wait(2)
        for pipe in (self.popen.stdin, self.popen.stdout):
            try:
                pipe.close()
            except OSError:
                pass
        if self._stderr is not subprocess.DEVNULL:
            self._stderr.close()


class Node:
    """An accessible object as last read. Reading methods ask the program again;
    attributes (role, name, states, extents) are the values of the last read."""

    def __init__(self, desktop, info):
        self._desktop = desktop
        self._set(info)

    def _set(self, info):
        self.ref = info["ref"]
        self.role = info["role"]
        self.name = info["name"]
        self.description = info["description"]
        self.states = set(info["states"])
        self.extents = tuple(info["extents"]) if info["extents"] else None
        self.actions = info["actions"]
        self.interfaces = info["interfaces"]
        self.pid = info["pid"]

    def __repr__(self):
        return f"<Node [{self.role}] {self.name!r}>"

    def __eq__(self, other):
        return isinstance(other, Node) and other.ref == self.ref

    def __hash__(self):
        return hash(self.ref)

    @property
    def _driver(self):
        return self._desktop.a11y

    def refresh(self):
        self._set(self._driver.call("describe", ref=self.ref))
        return self

    @property
    def text(self):
        """The text a reader gets: the Text interface's contents, else the name."""
        return self._driver.call("text", ref=self.ref)

    def is_showing(self):
        try:
            return "showing" in self.refresh().states
        except (NodeNotFound, DriverError):
            return False

    @property
    def center(self):
        x, y, w, h = self.refresh().extents
        return (x + w // 2, y + h // 2)

    def press(self, action=None):
        """Runs the node's first action (or the named one) through the accessibility
        interface. Qt Quick buttons need `Accessible.onPressAction: clicked()` for this to
        do anything; click() works on every control."""
        return self._driver.call("action", ref=self.ref, name=action)

    def click(self, button=1):
        """A real pointer click at the node's centre."""
        self._desktop.click(*self.center, button=button)

    def focus(self):
        return self._driver.call("focus", ref=self.ref)

    def set_text(self, text):
        """Replaces the contents of an editable text (Qt Widgets line edits); Qt Quick
        text fields have no editable-text interface: click and type instead."""
        return self._driver.call("set_text", ref=self.ref, text=text)

    def type_text(self, text):
        """Clicks into the node and types real keys."""
        self.click()
        self._desktop.type_text(text)

    def children(self):
        return [Node(self._desktop, i) for i in self._driver.call("children", ref=self.ref)]

    def parent(self):
        info = self._driver.call("parent", ref=self.ref)
        return Node(self._desktop, info) if info else None

    def find(self, role=None, name=None, timeout=5.0, **criteria):
        """A descendant of this node (see Desktop.find)."""
        return self._desktop.find(role=role, name=name, timeout=timeout, within=self,
                                  **criteria)

    def find_all(self, role=None, name=None, **criteria):
        return self._desktop.find_all(role=role, name=name, within=self, **criteria)

    def dump(self):
        return self._driver.call("dump", ref=self.ref)
