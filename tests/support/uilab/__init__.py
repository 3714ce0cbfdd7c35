"""The UI test lab: headless desktops in network namespaces, programs on them driven
through the accessibility bus and real input, and the desktop services they talk to
(tray host, logind, default applications) as D-Bus peers under the test's control.
See README.md beside this file."""

from .a11y import Node, NodeNotFound
from .app import App, LineNotSeen
from .desktop import Desktop, Recorder
from .net import Host, LocalHost, Network
from .proc import wait_until
from . import proc, session
from . import paths
from .testcase import DesktopTestCase, LabTestCase, main
from . import images

__all__ = [
    "App", "Desktop", "DesktopTestCase", "Host", "LabTestCase", "LineNotSeen", "LocalHost",
    "Network", "Node", "NodeNotFound", "Recorder", "main", "wait_until",
]
