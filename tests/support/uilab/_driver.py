"""The accessibility driver of one desktop, run as a child process of the test.

pyatspi (libatspi) binds a process to the first accessibility bus it reaches, so every
desktop gets a driver process of its own, started with that desktop's environment. The
test talks to it over stdin/stdout, one JSON object per line:
    request  {"op": "...", ...}
    answer   {"ok": true, "result": ...} or {"ok": false, "error": "...", "kind": "..."}
Accessible objects stay here; the test holds them as integer references.
"""

import json
import re
import sys
import time
import traceback

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

import pyatspi  # noqa: E402

_MAX_DEPTH = 80
_MAX_NODES = 20000
_EDITABLE_ROLES = ("text", "password text", "entry", "editbar", "spin button")


class NotFound(Exception):
    pass


class Driver:
    def __init__(self):
        self.refs = {}
        self.ids = {}  # id(accessible) is not stable: key by the D-Bus address instead
        self.next_ref = 1
        self.desktop = pyatspi.Registry.getDesktop(0)

    # -- references -----------------------------------------------------------------

    def ref(self, acc):
        key = _address(acc)
        ref = self.ids.get(key)
        if ref is None:
            ref = self.next_ref
            self.next_ref += 1
            self.ids[key] = ref
        self.refs[ref] = acc
        return ref

    def acc(self, ref):
        try:
            return self.refs[ref]
        except KeyError:
            raise NotFound(f"no node {ref}")

    # -- reading --------------------------------------------------------------------

    def describe(self, acc, text=False):
        states = acc.getState()
        info = {
            "ref": self.ref(acc),
            "role": acc.getRoleName(),
            "name": acc.name or "",
            "description": acc.description or "",
            "states": [pyatspi.stateToString(s) for s in states.getStates()],
            "pid": _pid(acc),
            "extents": None,
            "actions": [],
            "interfaces": list(acc.get_interfaces()),
        }
        if "Component" in info["interfaces"]:
            e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            info["extents"] = [e.x, e.y, e.width, e.height]
        if "Action" in info["interfaces"]:
            action = acc.queryAction()
            info["actions"] = [action.getName(i) for i in range(action.nActions)]
        if text:
            info["text"] = self.text_of(acc)
        return info

    def text_of(self, acc):
        if "Text" in acc.get_interfaces():
            t = acc.queryText()
            text = t.getText(0, t.characterCount)
            # Qt Quick labels offer an empty Text interface and carry their text as name;
            # an empty field is empty, whatever its name.
            if text or acc.getRoleName() in _EDITABLE_ROLES:
                return text
        return acc.name or ""

    def applications(self):
        apps = []
        for i in range(self.desktop.childCount):
            app = self.desktop.getChildAtIndex(i)
            if app is not None:
                apps.append(app)
        return apps

    def _roots(self, pid, app_name, within):
        if within:
            return [self.acc(within)]
        roots = []
        for app in self.applications():
            try:
                if pid is not None and app.get_process_id() != pid:
                    continue
                if app_name is not None and app.name != app_name:
                    continue
            except Exception:
                continue  # an application that went away while we looked
            # Qt keeps the tree up to date through events that nobody dispatches in this
            # process: ask the program every time instead of trusting a cache.
            app.set_cache_mask(Atspi.Cache.NONE)
            roots.append(app)
        return roots

    def _match(self, acc, crit):
        if crit.get("role") is not None and acc.getRoleName() != crit["role"]:
            return False
        if crit.get("name") is not None and (acc.name or "") != crit["name"]:
            return False
        if crit.get("name_re") is not None and not re.search(crit["name_re"], acc.name or ""):
            return False
        if crit.get("text_re") is not None and not re.search(crit["text_re"],
                                                             self.text_of(acc)):
            return False
        states = acc.getState()
        if crit.get("showing") and not states.contains(pyatspi.STATE_SHOWING):
            return False
        for state in crit.get("states") or ():
            if not states.contains(_state(state)):
                return False
        return True

    def _search(self, crit, want_all):
        found = []
        count = 0
        stack = [(r, 0) for r in reversed(self._roots(crit.get("pid"), crit.get("app"),
                                                      crit.get("within")))]
        showing_only = crit.get("showing")
        while stack:
            acc, depth = stack.pop()
            count += 1
            if count > _MAX_NODES:
                break
            try:
                if depth > 0:
                    if self._match(acc, crit):
                        found.append(acc)
                        if not want_all:
                            return found
                if depth >= _MAX_DEPTH:
                    continue
                # A hidden subtree has no showing descendants worth walking into.
                if showing_only and depth > 0 and not acc.getState().contains(
                        pyatspi.STATE_SHOWING):
                    continue
                n = acc.childCount
                children = [acc.getChildAtIndex(i) for i in range(n)]
            except Exception:
                continue  # the node went away during the walk
            for child in reversed(children):
                if child is not None:
                    stack.append((child, depth + 1))
        return found

    # -- operations -----------------------------------------------------------------

    def _describe_live(self, found):
        """Descriptions of the nodes that still exist: a node can go away between the
        walk that found it and the questions that describe it (a row removed, a sheet
        closed), and such a node is simply no longer there."""
        infos = []
        for acc in found:
            try:
                infos.append(self.describe(acc))
            except Exception:
                continue
        return infos

    def op_find(self, crit, timeout=0, all=False, count=None):
        deadline = time.monotonic() + timeout
        while True:
            found = self._describe_live(self._search(crit, all))
            if all:
                if count is None or len(found) == count:
                    return found
            elif found:
                return found
            if time.monotonic() >= deadline:
                if all:
                    return found
                raise NotFound("no node matches " + json.dumps(
                    {k: v for k, v in crit.items() if v is not None}))
            time.sleep(0.05)

    def op_describe(self, ref, text=False):
        return self.describe(self.acc(ref), text=text)

    def op_text(self, ref):
        return self.text_of(self.acc(ref))

    def op_set_text(self, ref, text):
        acc = self.acc(ref)
        if "EditableText" not in acc.get_interfaces():
            raise NotFound("the node has no editable text (focus it and type instead)")
        return bool(acc.queryEditableText().setTextContents(text))

    def op_action(self, ref, name=None):
        acc = self.acc(ref)
        if "Action" not in acc.get_interfaces():
            raise NotFound("the node offers no action")
        action = acc.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        index = 0 if name is None else names.index(name) if name in names else -1
        if index < 0 or index >= len(names):
            raise NotFound(f"no action {name!r} (offers {names})")
        return bool(action.doAction(index))

    def op_focus(self, ref):
        acc = self.acc(ref)
        return bool(acc.queryComponent().grabFocus())

    def op_children(self, ref):
        acc = self.acc(ref)
        return self._describe_live([acc.getChildAtIndex(i) for i in range(acc.childCount)])

    def op_parent(self, ref):
        parent = self.acc(ref).parent
        return self.describe(parent) if parent is not None else None

    def op_applications(self):
        out = []
        for app in self.applications():
            try:
                out.append({"name": app.name, "pid": app.get_process_id()})
            except Exception:
                pass
        return out

    def op_dump(self, pid=None, ref=None):
        lines = []

        def walk(acc, depth):
            if depth > _MAX_DEPTH or len(lines) > 2000:
                return
            try:
                states = acc.getState()
                showing = "" if states.contains(pyatspi.STATE_SHOWING) else " (hidden)"
                text = ""
                if "Text" in acc.get_interfaces():
                    text = " text=" + json.dumps(self.text_of(acc))
                lines.append(f"{'  ' * depth}[{acc.getRoleName()}] "
                             f"{json.dumps(acc.name or '')}{text}{showing}")
                children = [acc.getChildAtIndex(i) for i in range(acc.childCount)]
            except Exception as e:
                lines.append(f"{'  ' * depth}<gone: {e}>")
                return
            for child in children:
                if child is not None:
                    walk(child, depth + 1)

        roots = [self.acc(ref)] if ref else self._roots(pid, None, None)
        for root in roots:
            walk(root, 0)
        return "\n".join(lines)

    def op_ping(self):
        return "pong"


def _state(name):
    return getattr(pyatspi, "STATE_" + name.upper().replace(" ", "_").replace("-", "_"))


def _pid(acc):
    try:
        return acc.get_application().get_process_id()
    except Exception:
        return None


def _address(acc):
    try:
        return (acc.app.bus_name, acc.path)
    except Exception:
        return ("", str(id(acc)))


def main():
    driver = Driver()
    out = sys.stdout
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            request = json.loads(line)
            op = request.pop("op")
            handler = getattr(driver, "op_" + op)
            answer = {"ok": True, "result": handler(**request)}
        except NotFound as e:
            answer = {"ok": False, "kind": "not-found", "error": str(e)}
        except Exception as e:
            answer = {"ok": False, "kind": type(e).__name__,
                      "error": f"{e}\n{traceback.format_exc()}"}
        out.write(json.dumps(answer) + "\n")
        out.flush()


if __name__ == "__main__":
    main()
