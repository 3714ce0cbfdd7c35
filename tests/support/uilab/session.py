"""One run of a lab script: its id, its private folder, its own network namespace, and
the clean-up of whatever a killed earlier run left behind."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

from . import proc

_ISOLATED = "UILAB_NETNS"
_DIR_PREFIX = "uilab-"
NETNS_PREFIX = "uil-"

_run = None


class Unavailable(Exception):
    """The lab cannot run on this machine (not root, a tool or module missing)."""


REQUIRED_TOOLS = ["Xvfb", "dbus-daemon", "dbus-send", "xdotool", "xmodmap", "import", "xprop",
                  "xwininfo", "convert", "openbox", "ip", "unshare", "xdg-open", "xdg-mime"]
REQUIRED_MODULES = ["pyatspi", "dbus", "dbusmock", "gi"]


def cannot_run_here():
    """Why the lab cannot run in this process at all (a skip, not a failure), or None."""
    if os.geteuid() != 0:
        return "the lab needs root (network namespaces)"
    return None


def missing_prerequisites():
    """A tool or module the bootstrap installs that is missing, as a text, or None. Its
    absence fails the run: the suite would otherwise pass without testing anything."""
    for tool in REQUIRED_TOOLS:
        if not shutil.which(tool):
            return f"{tool} is not installed (scripts/bootstrap installs it)"
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        return "at-spi2-core is not installed (scripts/bootstrap installs it)"
    for module in REQUIRED_MODULES:
        try:
            __import__(module)
        except ImportError:
            return f"the Python module {module} is missing (run the tests with /usr/bin/python3)"
    return None


class Run:
    def __init__(self):
        self.pid = os.getpid()
        self.id = f"{self.pid}-{proc.start_time(self.pid)}"
        self.dir = os.path.join(tempfile.gettempdir(), _DIR_PREFIX + self.id)
        os.makedirs(self.dir, mode=0o700, exist_ok=True)
        self._netns_serial = 0

    def new_netns_name(self, label):
        self._netns_serial += 1
        return f"{NETNS_PREFIX}{self.id}-{self._netns_serial}{label}"

    def env_marker(self):
        return {proc.RUN_MARKER: self.id}

    def finish(self):
        proc.kill_marked(self.id)
        for name in _netns_of(self.id):
            _delete_netns(name)
        shutil.rmtree(self.dir, ignore_errors=True)


def current():
    """The run of this process (created on first use)."""
    global _run
    if _run is None or _run.pid != os.getpid():
        _run = Run()
    return _run


def _alive(run_id):
    pid, _, start = run_id.partition("-")
    return pid.isdigit() and str(proc.start_time(int(pid))) == start


def _netns_list():
    out = subprocess.run(["ip", "netns", "list"], capture_output=True, text=True).stdout
    return [line.split()[0] for line in out.splitlines() if line.strip()]


def _netns_of(run_id):
    prefix = f"{NETNS_PREFIX}{run_id}-"
    return [name for name in _netns_list() if name.startswith(prefix)]


def _delete_netns(name):
    # Anything still running inside is ours (the name carries our run id).
    out = subprocess.run(["ip", "netns", "pids", name], capture_output=True, text=True).stdout
    for pid in out.split():
        try:
            os.kill(int(pid), signal.SIGKILL)
        except (ProcessLookupError, ValueError):
            pass
    subprocess.run(["ip", "netns", "del", name], capture_output=True)


def clean_stale_runs():
    """Removes what runs that died without their tear-down left: processes marked with
    their run id, their network namespaces and their folders."""
    tmp = tempfile.gettempdir()
    dead = set()
    for entry in os.listdir(tmp):
        m = re.fullmatch(re.escape(_DIR_PREFIX) + r"(\d+-\d+)", entry)
        if m and os.path.isdir(os.path.join(tmp, entry)) and not _alive(m.group(1)):
            dead.add(m.group(1))
    for name in _netns_list():
        m = re.match(re.escape(NETNS_PREFIX) + r"(\d+-\d+)-", name)
        if m and not _alive(m.group(1)):
            dead.add(m.group(1))
    for run_id in dead:
        proc.kill_marked(run_id)
        for name in _netns_of(run_id):
            _delete_netns(name)
        shutil.rmtree(os.path.join(tmp, _DIR_PREFIX + run_id), ignore_errors=True)
    return dead


def only_loopback():
    out = subprocess.run(["ip", "-o", "link", "show"], capture_output=True, text=True).stdout
    names = [line.split(":")[1].strip().split("@")[0] for line in out.splitlines() if line]
    return names == ["lo"]


def ensure_isolated():
    """Makes this process the first of a network namespace of its own (re-executing
    itself under `unshare --net` once) with only loopback, up. Every program the lab
    starts inherits it, so nothing a test runs can reach the machine's interfaces and
    parallel test scripts never see each other's ports or multicast."""
    if os.environ.get(_ISOLATED) != str(os.getpid()):
        os.environ[_ISOLATED] = str(os.getpid())
        sys.stdout.flush()
        sys.stderr.flush()
        # The interpreter's own command line, options and -m included.
        argv = [sys.executable] + sys.orig_argv[1:]
        os.execvp("unshare", ["unshare", "--net", "--"] + argv)
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    if not only_loopback():
        raise SystemExit("uilab: refusing to run: this namespace has interfaces besides lo")
