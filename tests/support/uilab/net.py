"""Hosts for the lab: the test's own namespace (one host), or several hosts, each a
network namespace of its own, joined by veth pairs to one bridge on 10.a.b.0/24.

A desktop and its programs run inside their host's namespace. Two things matter there:
X11 clients reach the server through its abstract socket, which exists per network
namespace (or through /tmp/.X11-unix, a path that every namespace sees), and D-Bus buses
listen on unix:path sockets, which are paths too, so a bus serves every namespace.
"""

import os
import subprocess

from . import proc, session


class LocalHost:
    """The test's own namespace (made by the lab's entry point): no wrapping needed."""

    name = "local"
    netns = None
    ip = "127.0.0.1"

    def wrap(self, argv):
        return list(argv)

    def __repr__(self):
        return "LocalHost()"


class Host:
    """One namespace of a Network."""

    def __init__(self, name, netns, ip, interface):
        self.name = name
        self.netns = netns
        self.ip = ip
        self.interface = interface

    def wrap(self, argv):
        """The command that runs argv inside this host (in place: same pid)."""
        return ["ip", "netns", "exec", self.netns] + list(argv)

    def run(self, argv, **kwargs):
        return proc.run(self.wrap(argv), **kwargs)

    def __repr__(self):
        return f"Host({self.name}, {self.ip})"


def _ip(*args):
    proc.run(["ip", *args], timeout=10)


class Network:
    """Hosts joined on one link. Tear down with close() (or use as a context manager);
    the namespaces of a killed run are removed by the next run."""

    def __init__(self, hosts=2, subnet=None):
        """subnet: the first three numbers ("10.88.1") when the addresses must be the
        same in every run (pictures compared pixel for pixel)."""
        run = session.current()
        self._namespaces = []
        self.hosts = []
        pid = os.getpid()
        # The subnet exists only inside the lab; distinct values keep logs apart.
        a = 100 + pid % 100
        b = (pid // 100 + len(self._all)) % 250 + 1
        prefix = subnet or f"10.{a}.{b}"
        Network._all.append(self)
        try:
            hub = run.new_netns_name("hub")
            _ip("netns", "add", hub)
            self._namespaces.append(hub)
            _ip("-n", hub, "link", "add", "br0", "type", "bridge")
            _ip("-n", hub, "link", "set", "br0", "up")
            for i in range(hosts):
                netns = run.new_netns_name(f"h{i}")
                _ip("netns", "add", netns)
                self._namespaces.append(netns)
                hub_end = f"h{i}"
                host = Host(f"host{i}", netns, f"{prefix}.{i + 1}", "veth0")
                _ip("-n", hub, "link", "add", hub_end, "type", "veth", "peer", "name",
                    host.interface, "netns", netns)
                _ip("-n", hub, "link", "set", hub_end, "master", "br0", "up")
                _ip("-n", netns, "addr", "add", host.ip + "/24", "dev", host.interface)
                _ip("-n", netns, "link", "set", host.interface, "up", "multicast", "on")
                _ip("-n", netns, "link", "set", "lo", "up")
                self.hosts.append(host)
        except Exception:
            self.close()
            raise

    _all = []

    def __getitem__(self, i):
        return self.hosts[i]

    def __len__(self):
        return len(self.hosts)

    def close(self):
        for name in reversed(self._namespaces):
            out = subprocess.run(["ip", "netns", "pids", name], capture_output=True,
                                 text=True).stdout
            for pid in out.split():
                try:
                    os.kill(int(pid), 9)
                except (ProcessLookupError, ValueError):
                    pass
            subprocess.run(["ip", "netns", "del", name], capture_output=True)
        self._namespaces = []
        self.hosts = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
