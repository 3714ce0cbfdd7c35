"""systemd-logind as the program meets it: a python-dbusmock logind on a private system
bus, under the test's control."""

import dbus

from . import proc

LOGIND = "org.freedesktop.login1"
LOGIND_PATH = "/org/freedesktop/login1"
MANAGER = "org.freedesktop.login1.Manager"
MOCK = "org.freedesktop.DBus.Mock"


class Logind:
    def __init__(self, address):
        self.address = address
        self.bus = dbus.bus.BusConnection(address)

    def inhibitors(self):
        """The locks held: [{"what", "who", "why", "mode", "uid", "pid"}]."""
        raw = self.bus.call_blocking(LOGIND, LOGIND_PATH, MANAGER, "ListInhibitors", "", ())
        keys = ("what", "who", "why", "mode", "uid", "pid")
        return [dict(zip(keys, (str(v) if isinstance(v, dbus.String) else int(v)
                                for v in entry))) for entry in raw]

    def _held_by(self, who):
        return [i for i in self.inhibitors() if who is None or i["who"] == who]

    def wait_for_inhibitor(self, who=None, timeout=10):
        return proc.wait_until(lambda: self._held_by(who), timeout,
                               what=f"an inhibitor lock of {who or 'anyone'}")[0]

    def wait_for_no_inhibitor(self, who=None, timeout=10):
        proc.wait_until(lambda: not self._held_by(who), timeout,
                        what=f"the inhibitor lock of {who or 'anyone'} to go")

    def _emit(self, name, value):
        self.bus.call_blocking(LOGIND, LOGIND_PATH, MOCK, "EmitSignal", "sssav",
                               (MANAGER, name, "b", [dbus.Boolean(value)]))

    def prepare_for_sleep(self, start=True):
        """PrepareForSleep(true) before the computer sleeps, (false) after it woke."""
        self._emit("PrepareForSleep", start)

    def prepare_for_shutdown(self, start=True):
        self._emit("PrepareForShutdown", start)

    def calls(self):
        """The manager methods called so far: [(name, args)]."""
        return [(str(name), list(args)) for _t, name, args in
                self.bus.call_blocking(LOGIND, LOGIND_PATH, MOCK, "GetCalls", "", ())]

    def clear_calls(self):
        self.bus.call_blocking(LOGIND, LOGIND_PATH, MOCK, "ClearCalls", "", ())
