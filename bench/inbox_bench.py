"""The Inbox as a user meets it, with a real window on a headless X server (Xvfb, the UI
lab's desktop, accessibility on), in one run:

  1. receive: a paired peer sends FILES files of SIZE bytes twice, to the receiving side
     without a window (the test peer: the headless rate), then to parcelo with its window
     shown on the Inbox (list view, empty at the start). Both receivers run alike: the same
     logging (the default level, Qt's render loop timings on) and an empty Inbox. Prints
     both rates and their ratio (target >= 0.8); the UI thread's own CPU per received file
     (the main thread's, from /proc/PID/task/PID/stat: it runs the engine and the screens;
     target <= 0.5 ms), with the headless main thread's for comparison and the other
     threads' (the render thread's and Qt's helpers'); the longest stretch the UI thread
     did not get back to its event loop while the files came in (target <= 50 ms, the
     frame's: a stretch that long holds back the next frame and any input); the longest
     frame (the UI thread's part of a frame and the render thread's, from Qt's render loop
     timings; target <= 50 ms); and how long a read through the accessibility bus (a screen
     reader's question) took at most meanwhile. The stretch is measured from outside by
     bench/eventloop_probe, an X client that pings the window every PING_MS (the question
     a window manager asks to learn whether a program responds; the program answers it
     from its event loop like a key press) and times each answer: a stretch of S ms shows
     as an answer between S - PING_MS and S ms late;
  2. 10,000 entries: the Inbox page with that history, list and grid, on the same X
     server: time to the first frame (target < 300 ms) and scrolling frames (p99 target
     < 16 ms), measured by bench/inbox_bench (the C++ part), without Qt's 5 ms wait before
     each update (see entries_runs).

Any failed step (a transfer that does not finish, files missing, a program that dies)
ends the bench with an error; so does a missed target, after all figures are printed
(marked MISSED).
Run by bench/inbox.sh (scripts/bench) as: inbox_bench.py BUILD_DIR.
Environment: PARCELO_BENCH_INBOX_FILES (5000), PARCELO_BENCH_INBOX_SIZE (16384),
PARCELO_BENCH_ENTRIES (10000), PARCELO_BENCH_INBOX_VIEW (list or grid, list),
PARCELO_BENCH_PING_MS (5),
PARCELO_BENCH_PERF=FILE: record the windowed receiver with `perf record -g` into FILE
(then: perf report -i FILE --no-children --sort dso,symbol --tid=<main thread>)."""

import datetime
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
os.environ["PARCELO_BUILD_DIR"] = BUILD
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))

from uilab import Network, paths, session, start_headless  # noqa: E402
from uilab.desktop import Desktop  # noqa: E402
from uilab.state import PreparedState  # noqa: E402

FILES = int(os.environ.get("PARCELO_BENCH_INBOX_FILES", "5000"))
SIZE = int(os.environ.get("PARCELO_BENCH_INBOX_SIZE", "16384"))
ENTRIES = int(os.environ.get("PARCELO_BENCH_ENTRIES", "10000"))
VIEW = os.environ.get("PARCELO_BENCH_INBOX_VIEW", "list")
PING_MS = float(os.environ.get("PARCELO_BENCH_PING_MS", "5"))
TICKS = os.sysconf("SC_CLK_TCK")
STAMP = re.compile(r"^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d+)")


class BenchFailed(Exception):
    pass


def wall(text):
    return datetime.datetime.strptime(text[:26], "%Y-%m-%d %H:%M:%S.%f").timestamp()


def cpu_seconds(pid, thread=None):
    """User + system CPU of a process, or of one of its threads."""
    path = f"/proc/{pid}/task/{thread}/stat" if thread else f"/proc/{pid}/stat"
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def tail(lines, n=25):
    return "\n".join(lines[-n:])


def transfer_window(log_path):
    """Wall-clock start (the sender's pre-upload request) and end (its statistics line)."""
    start = end = None
    with open(log_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = STAMP.match(line)
            if not m:
                continue
            if start is None and "[TCP] Sending /PRE-UPLOAD" in line:
                start = wall(m.group(1))
            if "[STATS] send finished" in line:
                end = wall(m.group(1))
    if start is None or end is None:
        raise BenchFailed(f"no pre-upload or statistics line in {log_path}")
    return start, end


def count_files(folder):
    return sum(len(files) for _, _, files in os.walk(folder))


def clear_received(home):
    for entry in os.listdir(home.receive_dir):
        path = os.path.join(home.receive_dir, entry)
        subprocess.run(["rm", "-rf", path], check=True)
    home.update_prefs(files=[])


def send(peer, target_ip, source, label, logs, poll=None):
    """Sends the folder to target_ip and waits until the sender is done. poll() is called
    every 0.25 s meanwhile. Returns the sender's log path."""
    log_path = os.path.join(logs, f"sender-{label}.log")
    sender = start_headless(
        peer.host, [paths.test_peer(), "--send", f"{target_ip}:41284", "--dir", source, "--exit"],
        env={**peer.home.env(), "XDG_RUNTIME_DIR": peer.home.data_home},
        name=f"sender-{label}", log_path=log_path)
    deadline = time.monotonic() + 900
    while sender.exit_code is None:
        if time.monotonic() > deadline:
            sender.kill()
            raise BenchFailed(f"({label}) the transfer did not end in 900 s:\n{tail(sender.lines())}")
        if poll:
            poll()
        time.sleep(0.25)
    lines = sender.lines()
    if sender.exit_code != 0 or not any("PEER send-done" in l for l in lines) \
            or not any("[STATS] send finished" in l for l in lines):
        raise BenchFailed(f"({label}) the sender failed (exit {sender.exit_code}):\n{tail(lines)}")
    return log_path


def frames_between(lines, start, end):
    """The frames drawn inside [start, end], in ms each: the UI thread's part (polish, and
    the wait for the render thread to take the new scene) plus the render thread's
    (sync, render and swap), from Qt's render loop timing lines. The time between two
    frames is not counted: a window that has nothing new to show draws nothing."""
    out = []
    pending = None
    for line in lines:
        m = STAMP.match(line)
        if not m:
            continue
        gui = re.search(r"\[gui thread\] Frame prepared, polish=(\d+) ms, lock=(\d+) ms, "
                        r"blockedForSync=(\d+) ms", line)
        if gui:
            t = wall(m.group(1))
            pending = sum(int(x) for x in gui.groups()) if start <= t <= end else None
            continue
        rendered = re.search(r"syncAndRender: frame rendered in (\d+)ms", line)
        if rendered and pending is not None:
            out.append(pending + int(rendered.group(1)))
            pending = None
    return out


def stalls(path, start, end):
    """The answers of the pings that eventloop_probe sent inside [start, end]: a list of
    (seconds after start, ms to the answer)."""
    out = []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 2 and start <= float(fields[0]) <= end:
                out.append((float(fields[0]) - start, float(fields[1])))
    return out


def verdict(ok):
    return "ok" if ok else "MISSED"


def receive_runs(network, desktop, prepared, source, logs):
    home = prepared.home
    peer = prepared.peers[0]
    ip = network[0].ip
    results = {}

    # Both receivers log alike: the default level, and Qt's render loop timings (which only
    # the window has).
    logging = {"QT_LOGGING_RULES": os.environ.get("PARCELO_BENCH_LOGGING",
                                                  "qt.scenegraph.time.renderloop=true"),
               "QT_MESSAGE_PATTERN": "%{time yyyy-MM-dd hh:mm:ss.zzz}000 %{message}"}

    # Headless: the engine without screens, in the same home (identity and pairing).
    clear_received(home)
    runtime = os.path.join(session.current().dir, "receiver-run")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    receiver = start_headless(network[0], [paths.test_peer()],
                              env={**home.env(), "XDG_RUNTIME_DIR": runtime, **logging},
                              name="receiver-headless",
                              log_path=os.path.join(logs, "receiver-headless.log"))
    receiver.wait_for_line(r"^PEER ready ", timeout=60, from_start=True)
    cpu0 = cpu_seconds(receiver.pid, receiver.pid)
    log = send(peer, ip, source, "headless", logs)
    time.sleep(1)  # the debounced history save and the last files' steps
    cpu1 = cpu_seconds(receiver.pid, receiver.pid)
    start, end = transfer_window(log)
    received = count_files(home.receive_dir)
    receiver.terminate()
    if received != FILES:
        raise BenchFailed(f"(headless) received {received} of {FILES} files")
    results["headless"] = dict(secs=end - start, main_cpu=cpu1 - cpu0)

    # The window shown on the Inbox.
    clear_received(home)
    app = desktop.launch_parcelo(env=logging, prefs={"grid_view": VIEW == "grid"})
    app.wait_for_line(r"\[Server\] Server started", timeout=60)
    window = app.window_id(timeout=30)
    tab = app.find("page tab", "Inbox", timeout=30)
    tab.press("Press")
    # The Inbox is shown: its empty state (the history was cleared).
    app.find(name="Incoming files will appear here", timeout=30)
    time.sleep(1)
    reads = []

    def read_tab():
        # A read that fails (the program did not answer in the driver's time) counts with
        # the time it took.
        began = time.monotonic()
        try:
            tab.refresh()
        except Exception:  # noqa: BLE001 - any failure of the read is the figure
            pass
        reads.append(time.monotonic() - began)

    perf = None
    if os.environ.get("PARCELO_BENCH_PERF"):
        perf = subprocess.Popen(["perf", "record", "-q", "-F", "499", "-g", "-p", str(app.pid),
                                 "-o", os.environ["PARCELO_BENCH_PERF"]])
        time.sleep(1)
    probe_bin = os.path.join(BUILD, "bench", "eventloop_probe")
    if not os.access(probe_bin, os.X_OK):
        raise BenchFailed(f"{probe_bin} is not built")
    pings = os.path.join(logs, "eventloop-pings.txt")
    probe = desktop.launch([probe_bin, str(window), f"{PING_MS:g}", pings], name="eventloop_probe")
    time.sleep(0.5)
    if not probe.running:
        raise BenchFailed(f"eventloop_probe ended (exit {probe.exit_code}):\n{tail(probe.lines())}")
    cpu0 = cpu_seconds(app.pid, app.pid)
    all0 = cpu_seconds(app.pid)
    log = send(peer, ip, source, "window", logs, poll=read_tab)
    time.sleep(1)
    if perf:
        perf.send_signal(2)
        perf.wait()
    cpu1 = cpu_seconds(app.pid, app.pid)
    all1 = cpu_seconds(app.pid)
    probe.terminate()
    start, end = transfer_window(log)
    answers = stalls(pings, start, end)
    received = count_files(home.receive_dir)
    if not app.running:
        raise BenchFailed(f"(window) parcelo ended:\n{tail(app.lines())}")
    lines = app.lines()
    frames = frames_between(lines, start, end)
    if os.environ.get("PARCELO_BENCH_KEEP"):
        with open(os.environ["PARCELO_BENCH_KEEP"], "w") as f:
            f.write("\n".join(lines))
    app.terminate()
    if received != FILES:
        raise BenchFailed(f"(window) received {received} of {FILES} files")
    if not frames:
        raise BenchFailed("(window) no frames were drawn while the files came in")
    if not answers:
        raise BenchFailed("(window) no ping was answered while the files came in")
    results["window"] = dict(secs=end - start, main_cpu=cpu1 - cpu0,
                             other_cpu=(all1 - all0) - (cpu1 - cpu0), frames=frames,
                             reads=reads, answers=answers)
    return results


def report_receive(r):
    h, w = r["headless"], r["window"]
    rate_h, rate_w = FILES / h["secs"], FILES / w["secs"]
    ratio = rate_w / rate_h
    ui_ms = w["main_cpu"] / FILES * 1000
    headless_ms = h["main_cpu"] / FILES * 1000
    frames = sorted(w["frames"])
    longest = frames[-1]
    median = frames[len(frames) // 2]
    read_max = max(w["reads"]) * 1000 if w["reads"] else float("nan")
    print(f"receive {FILES} x {SIZE} B, Inbox shown ({VIEW}) vs headless:")
    answers = w["answers"]
    stall_at, stall = max(answers, key=lambda a: a[1])
    typical = sorted(a[1] for a in answers)[len(answers) // 2]
    print(f"  headless      {rate_h:8.1f} files/s  ({h['secs']:.2f} s; main thread "
          f"{headless_ms:.3f} ms CPU per file)")
    print(f"  Inbox shown   {rate_w:8.1f} files/s  ({w['secs']:.2f} s; main thread "
          f"{ui_ms:.3f} ms CPU per file)")
    print(f"  ratio shown/headless          {ratio:6.2f}x    (target >= 0.8)   {verdict(ratio >= 0.8)}")
    print(f"  UI thread per received file   {ui_ms:6.3f} ms  (target <= 0.5)   {verdict(ui_ms <= 0.5)}"
          f"   ({ui_ms - headless_ms:+.3f} ms against headless)")
    print(f"  other threads per file        {w['other_cpu'] / FILES * 1000:6.3f} ms")
    print(f"  longest event-loop stall      {stall:6.0f} ms  (target <= 50)    {verdict(stall <= 50)}"
          f"   ({stall_at:.1f} s into the transfer; {len(answers)} pings {PING_MS:g} ms apart,"
          f" median answer {typical:.1f} ms)")
    print(f"  frames while receiving: {len(frames)}, median {median} ms, longest {longest} ms "
          f"(target <= 50)   {verdict(longest <= 50)}")
    print(f"  slowest accessibility read meanwhile: {read_max:.0f} ms of {len(w['reads'])} reads")
    return ratio >= 0.8 and ui_ms <= 0.5 and stall <= 50 and longest <= 50


def entries_runs(desktop, logs):
    ok = True
    bench = os.path.join(BUILD, "bench", "inbox_bench")
    if not os.access(bench, os.X_OK):
        raise BenchFailed(f"{bench} is not built")
    for view in ("list", "grid"):
        # Qt holds every update request of a window 5 ms before it draws, to gather changes
        # (QT_QPA_UPDATE_IDLE_TIME). That wait is not work: with a GPU's threaded render loop
        # it passes while the previous frame renders. In the basic render loop that Xvfb's
        # software GL gets it would add to every frame timed here, so the bench turns it off
        # and times what the program does for a frame.
        app = desktop.launch([bench, str(ENTRIES), view], env={"QT_QPA_UPDATE_IDLE_TIME": "0"},
                             name=f"inbox_bench-{view}")
        deadline = time.monotonic() + 600
        while app.running and time.monotonic() < deadline:
            time.sleep(0.2)
        lines = app.lines()
        if app.running or app.exit_code != 0:
            app.kill()
            raise BenchFailed(f"inbox_bench {view} failed (exit {app.exit_code}):\n{tail(lines)}")
        text = "\n".join(lines)
        first = re.search(r"first frame ([\d.]+) ms", text)
        p99 = re.search(r"p99 ([\d.]+) ms", text)
        if not first or not p99:
            raise BenchFailed(f"inbox_bench {view} printed no figures:\n{tail(lines)}")
        for line in lines:
            if line.strip():
                print("  " + line.strip())
        ok_first, ok_p99 = float(first.group(1)) < 300, float(p99.group(1)) < 16
        print(f"  {view}: first frame {verdict(ok_first)}, p99 frame {verdict(ok_p99)}")
        ok = ok and ok_first and ok_p99
    return ok


def main():
    reason = session.cannot_run_here() or session.missing_prerequisites()
    if reason:
        print(f"inbox bench: cannot run: {reason}", file=sys.stderr)
        return 1
    session.ensure_isolated()
    session.clean_stale_runs()
    run = session.current()
    network = desktop = None
    try:
        network = Network(hosts=2)
        desktop = Desktop(host=network[0], wm=True, tray=False)
        prepared = PreparedState(desktop, [network[1]]).prepare()
        logs = os.path.join(run.dir, "logs")
        os.makedirs(logs, exist_ok=True)
        source = os.path.join(run.dir, "outbox")
        subprocess.run([sys.executable, os.path.join(HERE, "makefiles.py"), source, str(FILES),
                        str(SIZE)], check=True)
        print(f"== Inbox bench (machine load: {open('/proc/loadavg').read().split()[0]})")
        receive_ok = report_receive(receive_runs(network, desktop, prepared, source, logs))
        print(f"Inbox with {ENTRIES} entries, real window:")
        entries_ok = entries_runs(desktop, logs)
        print("targets: " + ("all met" if receive_ok and entries_ok else "some MISSED (see above)"))
        return 0 if receive_ok and entries_ok else 1
    except BenchFailed as failure:
        print(f"inbox bench FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        if desktop:
            desktop.close()
        if network:
            network.close()
        run.finish()


if __name__ == "__main__":
    sys.exit(main())
