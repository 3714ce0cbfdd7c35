"""unittest glue: one desktop per test file, programs restarted per test, pictures and
logs of a failed test kept for reading."""

import os
import re
import signal
import sys
import unittest

from . import paths, session
from .desktop import Desktop


class LabTestCase(unittest.TestCase):
    """Base of every UI test class. Desktops made with make_desktop() in setUpClass live
    for the whole class; after each test the programs started on them are ended, and when
    the test failed, a picture of each screen, the programs' output and accessibility
    trees go to <build>/uilab-artifacts/<test id>/."""

    _desktops = ()

    @classmethod
    def make_desktop(cls, **options):
        desktop = Desktop(**options)
        cls._desktops = [*cls._desktops, desktop]
        cls.addClassCleanup(desktop.close)
        return desktop

    @classmethod
    def make_desktop_with_peer(cls, prepare=True):
        """The usual two-host set-up: this class's desktop (window manager, no tray) on the
        first host of a network of two, and, with prepare, a PreparedState with one peer on
        the second (cls.network, cls.desktop, cls.state)."""
        from .net import Network
        from .state import PreparedState
        cls.network = Network(hosts=2)
        cls.addClassCleanup(cls.network.close)
        cls.desktop = cls.make_desktop(host=cls.network[0], wm=True, tray=False)
        if prepare:
            cls.state = PreparedState(cls.desktop, [cls.network[1]]).prepare()
        return cls.desktop

    def _failed(self):
        result = getattr(getattr(self, "_outcome", None), "result", None)
        if result is None:
            return False
        # A failed subTest is recorded under a stand-in that points back to the test.
        return any(test is self or getattr(test, "test_case", None) is self
                   for test, _ in result.failures + result.errors)

    def artifacts_dir(self):
        name = re.sub(r"[^A-Za-z0-9_.-]", "_", self.id())
        return os.path.join(paths.build_dir(), "uilab-artifacts", name)

    def tearDown(self):
        if self._failed():
            for desktop in self._desktops:
                folder = os.path.join(self.artifacts_dir(), desktop.name)
                desktop.collect(folder)
                print(f"\nuilab: artifacts of the failed test in {folder}", file=sys.stderr)
        for desktop in self._desktops:
            desktop.close_apps()
            desktop.reset()


class DesktopTestCase(LabTestCase):
    """One desktop in the test's own namespace for all tests of the class; set
    desktop_options (Desktop's keyword arguments) in the subclass."""

    desktop_options = {}

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.desktop = cls.make_desktop(**cls.desktop_options)

    def launch_fixture(self, *args, env=None, desktop=None, ready=True):
        """The lab's own test program, up and drawn."""
        app = (desktop or self.desktop).launch([paths.fixture(), *args], env=env,
                                               name="uilab-fixture")
        if ready:
            app.wait_for_line(r"^FIXTURE ready", timeout=20)
        return app


    def launch_parcelo(self, *args, prefs=None, env=None, desktop=None,
                       ready=r"\[Server\] Server started"):
        """The real program with its preferences seeded (merged into the file), once it
        printed the ready line (None: do not wait)."""
        app = (desktop or self.desktop).launch_parcelo(args, env=env, prefs=prefs)
        if ready:
            app.wait_for_line(ready, timeout=30)
        return app


def main():
    """Entry point of a UI test script: skips (exit 77) only where the lab cannot run at
    all (not root) and fails when a tool the bootstrap installs is missing; moves into a
    network namespace of its own, clears what killed runs left, runs the tests, and
    removes everything the run made."""
    reason = session.cannot_run_here()
    if reason:
        print(f"uilab: skipped: {reason}", file=sys.stderr)
        sys.exit(77)
    missing = session.missing_prerequisites()
    if missing:
        print(f"uilab: failed: {missing}", file=sys.stderr)
        sys.exit(1)
    session.ensure_isolated()
    session.clean_stale_runs()
    run = session.current()

    def stop(signum, _frame):
        raise SystemExit(128 + signum)
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGHUP, stop)
    ok = False
    try:
        program = unittest.main(module="__main__", verbosity=2, exit=False)
        ok = program.result.wasSuccessful()
    finally:
        run.finish()
    sys.exit(0 if ok else 1)
