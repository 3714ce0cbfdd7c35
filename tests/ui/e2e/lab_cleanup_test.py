"""The lab leaves nothing behind: a closed desktop ends every process it started (D-Bus
activated ones included) and removes its folders, and what a killed run left is removed
by the next run."""

import os
import signal
import subprocess
import sys
import textwrap

import uilab
from uilab import Desktop, paths, proc, session


def netns_names():
    out = subprocess.run(["ip", "netns", "list"], capture_output=True, text=True).stdout
    return [line.split()[0] for line in out.splitlines() if line.strip()]


class Cleanup(uilab.LabTestCase):
    def test_closed_desktop_leaves_no_process_and_no_folder(self):
        desktop = Desktop(tray=True, logind=True)
        try:
            app = desktop.launch([paths.fixture()])
            app.wait_for_line(r"^FIXTURE ready$", timeout=20)
            started = proc.processes_with_marker(desktop.marker, key="UILAB_DESKTOP")
            # X server, session and system bus, window manager, tray, logind, the
            # accessibility bus and registry the session bus started, the program.
            self.assertGreaterEqual(len(started), 8)
        finally:
            desktop.close()
        self.assertEqual(proc.processes_with_marker(desktop.marker, key="UILAB_DESKTOP"), [])
        self.assertFalse(os.path.exists(desktop.root))

    def test_a_killed_run_is_cleaned_by_the_next(self):
        # Another run (its own process, so its own run id) builds a host, a desktop and
        # a program, then dies without its tear-down.
        script = textwrap.dedent("""
            import subprocess, sys, time
            from uilab import Desktop, Network, paths, session
            network = Network(hosts=1)
            desktop = Desktop(host=network[0], tray=True)
            app = desktop.launch([paths.fixture()])
            app.wait_for_line("^FIXTURE ready$", timeout=20)
            # Something a program started that does not die with the test (as a
            # default application opened by xdg-open would).
            subprocess.Popen(["sleep", "600"], env=desktop.env, start_new_session=True)
            print("up", session.current().id, flush=True)
            time.sleep(600)
            """)
        env = dict(os.environ, UILAB_QUIET="1")
        victim = subprocess.Popen([sys.executable, "-B", "-c", script], env=env,
                                  stdout=subprocess.PIPE, text=True)
        line = victim.stdout.readline().split()
        self.assertEqual(line[:1], ["up"], "the other run did not come up")
        run_id = line[1]
        victim.send_signal(signal.SIGKILL)
        victim.wait()
        victim.stdout.close()
        run_dir = os.path.join("/tmp", "uilab-" + run_id)
        self.assertTrue(proc.processes_with_marker(run_id))
        self.assertTrue(os.path.isdir(run_dir))
        self.assertTrue([n for n in netns_names() if run_id in n])

        self.assertIn(run_id, session.clean_stale_runs())
        uilab.wait_until(lambda: not proc.processes_with_marker(run_id), 5,
                         what="the killed run's processes to end")
        self.assertEqual([n for n in netns_names() if run_id in n], [])
        self.assertFalse(os.path.exists(run_dir))
        # Our own run is alive and untouched.
        self.assertTrue(os.path.isdir(session.current().dir))


if __name__ == "__main__":
    uilab.main()
