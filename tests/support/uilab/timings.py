"""How long the lab's steps take on this machine, against the fixture (the figures in
README.md come from here):

    PYTHONPATH=tests/support /usr/bin/python3 -B -m uilab.timings [--rounds 5]
"""

import argparse
import os
import statistics
import sys
import time

from . import paths, session
from .desktop import Desktop


def measure(rounds):
    results = {}

    def record(name, seconds):
        results.setdefault(name, []).append(seconds)

    def timed(name, action):
        started = time.monotonic()
        value = action()
        record(name, time.monotonic() - started)
        return value

    for _ in range(rounds):
        desktop = timed("desktop up (X, wm, buses, a11y, tray, logind)",
                        lambda: Desktop(tray=True, logind=True))
        try:
            folder = os.path.join(desktop.home, "files")
            os.makedirs(folder)
            files = []
            for name in ("a.txt", "b.txt"):
                files.append(os.path.join(folder, name))
                with open(files[-1], "w") as f:
                    f.write(name)

            started = time.monotonic()
            app = desktop.launch([paths.fixture()])
            app.wait_for_line(r"^FIXTURE ready$", timeout=30)
            record("launch to first frame", time.monotonic() - started)
            button = app.find("push button", "Press me", timeout=30)
            record("launch to node found", time.monotonic() - started)

            timed("find (warm)", lambda: app.find("push button", "Open dialog"))
            timed("find_all of 3 list items", lambda: app.find_all("list item"))
            timed("press + line seen", lambda: (button.press(),
                                                app.wait_for_line(r"^FIXTURE pressed")))
            timed("text read back", lambda: app.find("label", name_re="^Presses").text)
            timed("click + line seen", lambda: (app.find("push button", "Click only").click(),
                                                app.wait_for_line(r"^FIXTURE clicked only")))
            entry = app.find("text", "Entry")
            timed("type 20 characters + Return", lambda: (
                app.type_text("abcdefghij0123456789", node=entry), app.key("Return"),
                app.wait_for_line(r"^FIXTURE text ")))
            timed("screenshot of the window", lambda: app.screenshot(
                os.path.join(desktop.root, "w.png")))
            item = timed("tray item found", lambda: desktop.tray.wait_for_item(pid=app.pid))
            timed("tray menu click + line seen", lambda: (
                item.click_menu("Say hello"), app.wait_for_line(r"tray action Say hello")))
            timed("logind sleep signal + line seen", lambda: (
                desktop.logind.prepare_for_sleep(True), app.wait_for_line(r"^FIXTURE sleep$")))
            timed("default application (xdg-open) recorded", lambda: (
                desktop.tool(["xdg-open", folder]), desktop.recorder.wait_for_open(1)))
            timed("drop of 2 files", lambda: (
                desktop.drop_files(files, onto=app.find("panel", "Drop here")),
                app.wait_for_line(r"^FIXTURE dropped")))
            timed("drag out", lambda: desktop.drag_out(app.find("push button", "Drag me")))
            timed("QFileDialog answered (2 files)", lambda: (
                app.find("push button", "Pick files").press(),
                app.answer_file_dialog(files, title="Pick files"),
                app.wait_for_line(r"^FIXTURE picked ")))
            timed("Qt Quick file dialog answered", lambda: (
                app.find("push button", "Pick files (Quick)").press(),
                app.answer_file_dialog(files[0], title="Pick files (Quick)"),
                app.wait_for_line(r"^FIXTURE picked-quick")))
            timed("program terminated", lambda: app.terminate())
        finally:
            timed("desktop closed", desktop.close)
    return results


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args(argv)
    reason = session.cannot_run_here() or session.missing_prerequisites()
    if reason:
        print(f"timings: cannot run: {reason}", file=sys.stderr)
        return 2
    os.environ["UILAB_QUIET"] = "1"
    session.ensure_isolated()
    session.clean_stale_runs()
    run = session.current()
    try:
        results = measure(args.rounds)
    finally:
        run.finish()
    print(f"{'step':48} {'median':>8} {'max':>8}  ({args.rounds} rounds, seconds)")
    for name, values in results.items():
        print(f"{name:48} {statistics.median(values):8.3f} {max(values):8.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
