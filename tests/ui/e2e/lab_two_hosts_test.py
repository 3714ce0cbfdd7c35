"""Two hosts, each a network namespace with its own desktop, joined on one link: one
test drives a program on each, and everything of a host runs inside its namespace."""

import socket
import subprocess
import sys
import textwrap

import uilab
from uilab import LabTestCase, Network, paths


def netns_of(pid):
    return subprocess.run(["ip", "netns", "identify", str(pid)], capture_output=True,
                          text=True).stdout.strip()


class TwoHosts(LabTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.network = Network(hosts=2)
        cls.addClassCleanup(cls.network.close)  # runs after the desktops closed
        cls.desktops = [cls.make_desktop(host=host, tray=True) for host in cls.network]

    def launch(self, i, caption):
        app = self.desktops[i].launch([paths.fixture(), "--caption", caption],
                                      name=f"fixture-{i}")
        app.wait_for_line(r"^FIXTURE ready$", timeout=20)
        return app

    def test_two_programs_driven_side_by_side(self):
        a, b = self.launch(0, "Alice"), self.launch(1, "Bob")
        for step in range(1, 3):
            for app in (a, b):
                app.find("push button", "Press me").press()
                app.wait_for_line(rf"^FIXTURE pressed {step}$")
        a.type_text("from A", node=a.find("text", "Entry"))
        b.type_text("from B", node=b.find("text", "Entry"))
        self.assertEqual(a.find("text", "Entry").text, "from A")
        self.assertEqual(b.find("text", "Entry").text, "from B")
        # Each desktop sees its own program only, with its own tray.
        self.assertEqual([x["name"] for x in self.desktops[0].applications()], ["uilab-fixture"])
        self.assertEqual(self.desktops[0].tray.wait_for_item(pid=a.pid).tooltip, "Alice")
        self.assertEqual(self.desktops[1].tray.wait_for_item(pid=b.pid).tooltip, "Bob")

    def test_everything_of_a_host_runs_in_its_namespace(self):
        apps = [self.launch(0, "A"), self.launch(1, "B")]
        for desktop, app in zip(self.desktops, apps):
            with self.subTest(host=desktop.host.name):
                self.assertEqual(netns_of(app.pid), desktop.host.netns)
                self.assertEqual(netns_of(desktop.xvfb.pid), desktop.host.netns)
                self.assertEqual(netns_of(desktop.a11y.popen.pid), desktop.host.netns)
                links = desktop.host.run(["ip", "-o", "link", "show"]).stdout
                self.assertEqual(sorted(line.split(":")[1].strip().split("@")[0]
                                        for line in links.splitlines()), ["lo", "veth0"])

    def test_hosts_reach_each_other_on_the_lab_link(self):
        server_host, client_host = self.network[1], self.network[0]
        server = subprocess.Popen(server_host.wrap([sys.executable, "-c", textwrap.dedent("""
            import socket
            s = socket.socket()
            s.bind(("0.0.0.0", 45678))
            s.listen()
            print("listening", flush=True)
            conn, peer = s.accept()
            conn.sendall(peer[0].encode())
            """)]), stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(server.stdout.readline().strip(), "listening")
            answer = client_host.run([sys.executable, "-c", textwrap.dedent(f"""
                import socket
                c = socket.create_connection(("{server_host.ip}", 45678), timeout=5)
                print(c.recv(100).decode())
                """)]).stdout.strip()
            self.assertEqual(answer, client_host.ip)
        finally:
            server.kill()
            server.wait()
            server.stdout.close()
        # The test's own namespace is not on that link.
        with self.assertRaises(OSError):
            socket.create_connection((server_host.ip, 45678), timeout=1)


if __name__ == "__main__":
    uilab.main()
