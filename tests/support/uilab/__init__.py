"""The UI test lab: headless desktops in network namespaces, programs on them driven
through the accessibility bus and real input, and the desktop services they talk to
(tray host, logind, default applications) as D-Bus peers under the test's control.
See README.md beside this file."""

from . import images, paths, proc, session
from .a11y import Node, NodeNotFound
from .app import App, LineNotSeen, start_headless
from .desktop import Desktop, Recorder
from .net import Host, LocalHost, Network
from .proc import wait_until
from .testcase import DesktopTestCase, LabTestCase, main

__all__ = [
    "App", "Desktop", "DesktopTestCase", "Host", "LabTestCase", "LineNotSeen", "LocalHost",
    "Network", "Node", "NodeNotFound", "Recorder", "images", "main", "paths", "proc",
    "session", "start_headless", "wait_until",
]
