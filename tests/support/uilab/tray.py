"""The panel's side of the tray: what a program put there, read and clicked over D-Bus."""

import time

import dbus

from . import proc

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_IFACE = "org.kde.StatusNotifierItem"
MENU_IFACE = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"


def _plain(label):
    """A menu label without its mnemonic marker ("_Quit" -> "Quit", "a__b" -> "a_b")."""
    return label.replace("__", "\0").replace("_", "").replace("\0", "_")


def _py(value):
    """dbus-python values as plain Python values."""
    if isinstance(value, (dbus.String, dbus.ObjectPath)):
        return str(value)
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Int16, dbus.Int32, dbus.Int64, dbus.UInt16, dbus.UInt32,
                          dbus.UInt64, dbus.Byte)):
        return int(value)
    if isinstance(value, dbus.Double):
        return float(value)
    if isinstance(value, dbus.Array) and value.signature == "y":
        return bytes(value)
    if isinstance(value, (dbus.Array, list)):
        return [_py(v) for v in value]
    if isinstance(value, dbus.Struct):
        return tuple(_py(v) for v in value)
    if isinstance(value, (dbus.Dictionary, dict)):
        return {_py(k): _py(v) for k, v in value.items()}
    return value


class TrayHost:
    """The StatusNotifierWatcher on a desktop's session bus (a dbusmock template)."""

    def __init__(self, address):
        self.bus = dbus.bus.BusConnection(address)

    def _watcher(self, prop):
        return self.bus.call_blocking(WATCHER, WATCHER_PATH, PROPS, "Get", "ss",
                                      (WATCHER, prop))

    def items(self):
        """The registered items as "<bus name>/<object path>"."""
        return [str(i) for i in self._watcher("RegisteredStatusNotifierItems")]

    def owner_pid(self, item):
        service = item.split("/", 1)[0]
        return int(self.bus.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus",
                                          "GetConnectionUnixProcessID", "s", (service,)))

    def items_of(self, pid):
        out = []
        for item in self.items():
            try:
                if self.owner_pid(item) == pid:
                    out.append(item)
            except dbus.DBusException:
                pass  # its owner left meanwhile
        return out

    def wait_for_item(self, pid=None, timeout=10):
        """The (first) item registered by the process pid (or by anyone)."""
        def look():
            found = self.items_of(pid) if pid is not None else self.items()
            return found[0] if found else None
        return TrayItem(self.bus, proc.wait_until(look, timeout, what="a tray item"))

    def wait_for_no_item(self, pid=None, timeout=10):
        proc.wait_until(lambda: not (self.items_of(pid) if pid is not None else self.items()),
                        timeout, what="the tray item to go")


class TrayItem:
    """One StatusNotifierItem and its menu."""

    def __init__(self, bus, item):
        self.bus = bus
        self.item = item
        self.service, _, path = item.partition("/")
        self.path = "/" + path

    def __repr__(self):
        return f"<TrayItem {self.item}>"

    def prop(self, name):
        return _py(self.bus.call_blocking(self.service, self.path, PROPS, "Get", "ss",
                                          (ITEM_IFACE, name)))

    @property
    def tooltip(self):
        """The tooltip's title (Qt puts the tooltip text there), else its description."""
        _icon, _pixmaps, title, text = self.prop("ToolTip")
        return title or text

    @property
    def title(self):
        return self.prop("Title")

    @property
    def status(self):
        return self.prop("Status")

    def icon_pixmaps(self):
        """[(width, height, ARGB32 bytes in network order)]."""
        return [tuple(p) for p in self.prop("IconPixmap")]

    @property
    def menu_path(self):
        return self.prop("Menu")

    def menu(self):
        """The menu as a tree: {"id", "label", "enabled", "visible", "type", "children"}."""
        _revision, layout = self.bus.call_blocking(
            self.service, self.menu_path, MENU_IFACE, "GetLayout", "iias", (0, -1, []))

        def node(entry):
            item_id, props, children = entry
            props = _py(props)
            return {
                "id": int(item_id),
                "label": _plain(props.get("label", "")),
                "enabled": props.get("enabled", True),
                "visible": props.get("visible", True),
                "type": props.get("type", "standard"),
                "children": [node(c) for c in children],
            }
        return node(layout)

    def menu_labels(self):
        """Labels of the visible top-level entries, separators left out."""
        return [c["label"] for c in self.menu()["children"]
                if c["visible"] and c["type"] != "separator"]

    def _menu_id(self, label):
        def search(entry):
            for child in entry["children"]:
                if child["label"] == label and child["type"] != "separator":
                    return child["id"]
                found = search(child)
                if found is not None:
                    return found
            return None
        item_id = search(self.menu())
        if item_id is None:
            raise AssertionError(f"the tray menu has no entry {label!r}: {self.menu_labels()}")
        return item_id

    def click_menu(self, label):
        """Triggers the menu entry with this label, as a click in the open menu would."""
        self.bus.call_blocking(self.service, self.menu_path, MENU_IFACE, "Event", "isvu",
                               (self._menu_id(label), "clicked", dbus.Int32(0),
                                dbus.UInt32(int(time.time()) & 0xffffffff)))

    def activate(self, x=0, y=0):
        """A left click on the icon."""
        self.bus.call_blocking(self.service, self.path, ITEM_IFACE, "Activate", "ii", (x, y))

    def secondary_activate(self, x=0, y=0):
        """A middle click on the icon."""
        self.bus.call_blocking(self.service, self.path, ITEM_IFACE, "SecondaryActivate", "ii",
                               (x, y))
