"""Processes of the lab: each in a process group of its own, killed with the test, its
output read through the raw pipe descriptors into a line buffer that tests wait on.

Every process the lab starts carries UILAB_RUN=<run id> in its environment, and so does
everything it starts in turn (D-Bus activated services, xdg-open, ...). That marker is how
a tear-down finds stragglers and how the next run finds the leftovers of a killed one.
"""

import ctypes
import os
import re
import signal
import subprocess
import threading
import time

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1

RUN_MARKER = "UILAB_RUN"


def _die_with_parent():
    # Runs in the child between fork and exec: the kernel kills it when the thread that
    # started it ends, so a test killed before its tear-down leaves no daemon behind. The
    # setting survives exec chains that stay in place (ip netns exec, unshare, env).
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def start_time(pid):
    """The kernel's start time of a process (clock ticks since boot), or None when gone.
    Together with the pid it names one process even after the pid is reused."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            stat = f.read()
    except OSError:
        return None
    # The command name (field 2) may hold spaces and parentheses: split after the last ')'.
    fields = stat[stat.rindex(b")") + 2:].split()
    return int(fields[19])


def processes_with_marker(value, key=RUN_MARKER):
    """Pids of the processes whose environment holds key=value."""
    needle = f"{key}={value}".encode() + b"\0"
    found = []
    own = os.getpid()
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == own:
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                env = f.read() + b"\0"
        except OSError:
            continue
        if b"\0" + needle in b"\0" + env:
            found.append(int(entry))
    return found


def kill_marked(value, key=RUN_MARKER, sig=signal.SIGKILL):
    """Sends sig to every process marked key=value; returns how many there were."""
    pids = processes_with_marker(value, key)
    for pid in pids:
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            pass
    return len(pids)


class LineBuffer:
    """Lines of a process's stdout and stderr, in the order they arrived. Waiters read
    from a cursor that moves past each line they matched, so a sequence of waits follows
    the program's order and an old line never answers a new question."""

    def __init__(self, log_path=None):
        self._lines = []  # (stream, text)
        self._cond = threading.Condition()
        self._cursor = 0
        self._open_streams = 0
        self._log = open(log_path, "ab", buffering=0) if log_path else None

    def attach(self, fd, stream):
        with self._cond:
            self._open_streams += 1
        t = threading.Thread(target=self._pump, args=(fd, stream), daemon=True)
        t.start()
        return t

    def _pump(self, fd, stream):
        pending = b""
        try:
            while True:
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    break
                with self._cond:
                    if self._log:
                        self._log.write(chunk)
                pending += chunk
                *complete, pending = pending.split(b"\n")
                if complete:
                    self._add(stream, complete)
            if pending:
                self._add(stream, [pending])
        finally:
            os.close(fd)
            with self._cond:
                self._open_streams -= 1
                self._cond.notify_all()

    def _add(self, stream, raw_lines):
        with self._cond:
            for raw in raw_lines:
                self._lines.append((stream, raw.decode("utf-8", "replace").rstrip("\r")))
            self._cond.notify_all()

    def lines(self, stream=None):
        with self._cond:
            return [text for s, text in self._lines if stream is None or s == stream]

    def text(self):
        return "\n".join(self.lines())

    def closed(self):
        with self._cond:
            return self._open_streams == 0

    def wait_for(self, pattern, timeout, stream=None, from_start=False, alive=None):
        """The first line after the cursor (or from the first line) that matches the
        regular expression; moves the cursor past it. Returns the re.Match, or None when
        the time ran out or both streams closed without a match."""
        regex = re.compile(pattern) if isinstance(pattern, str) else pattern
        deadline = time.monotonic() + timeout
        with self._cond:
            index = 0 if from_start else self._cursor
            while True:
                while index < len(self._lines):
                    s, text = self._lines[index]
                    index += 1
                    if stream is not None and s != stream:
                        continue
                    m = regex.search(text)
                    if m:
                        self._cursor = max(self._cursor, index)
                        return m
                remaining = deadline - time.monotonic()
                if remaining <= 0 or self._open_streams == 0:
                    return None
                self._cond.wait(min(remaining, 0.2))

    def close(self):
        with self._cond:
            if self._log:
                self._log.close()
                self._log = None


class Process:
    """One started program: its own process group, dies with the test, output in a
    LineBuffer (and appended to log_path when given)."""

    def __init__(self, argv, env, name=None, cwd=None, log_path=None, pass_fds=(),
                 capture=True, stdin=subprocess.DEVNULL):
        self.name = name or os.path.basename(argv[0])
        self.argv = list(argv)
        self.output = LineBuffer(log_path)
        out_r = err_r = None
        stdout = stderr = subprocess.DEVNULL
        if capture:
            out_r, out_w = os.pipe()
            err_r, err_w = os.pipe()
            stdout, stderr = out_w, err_w
        try:
            self.popen = subprocess.Popen(
                self.argv, env=env, cwd=cwd, stdin=stdin, stdout=stdout, stderr=stderr,
                pass_fds=tuple(pass_fds), preexec_fn=_die_with_parent, process_group=0,
                close_fds=True)
        finally:
            if capture:
                os.close(out_w)
                os.close(err_w)
        self.pid = self.popen.pid
        self.start_time = start_time(self.pid)
        if capture:
            self.output.attach(out_r, "out")
            self.output.attach(err_r, "err")

    def running(self):
        return self.popen.poll() is None

    @property
    def returncode(self):
        return self.popen.poll()

    def wait(self, timeout):
        try:
            return self.popen.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def signal_group(self, sig):
        try:
            os.killpg(self.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass

    def stop(self, grace=3.0, sig=signal.SIGTERM):
        """Ends the whole process group: sig, then SIGKILL after the grace period.
        Returns the exit status of the leader (negative for a signal)."""
        if self.running():
            self.signal_group(sig)
            if self.wait(grace) is None:
                self.signal_group(signal.SIGKILL)
                self.wait(grace)
        # Children left in the group after the leader ended.
        self.signal_group(signal.SIGKILL)
        self.output.close()
        return self.popen.poll()


def run(argv, env=None, timeout=20, check=True, input=None):
    """Runs a short tool to completion; returns CompletedProcess (text)."""
    result = subprocess.run(argv, env=env, input=input, capture_output=True, text=True,
                            timeout=timeout, preexec_fn=_die_with_parent)
    if check and result.returncode != 0:
        raise RuntimeError(f"{' '.join(argv)} failed ({result.returncode}): "
                           f"{result.stderr.strip() or result.stdout.strip()}")
    return result


def wait_until(predicate, timeout, interval=0.05, what="condition"):
    """Polls predicate until it returns something true; returns that, or raises
    TimeoutError naming what was awaited."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)
