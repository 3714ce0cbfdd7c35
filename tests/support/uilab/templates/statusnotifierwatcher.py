"""A tray host for python-dbusmock: the StatusNotifierWatcher of a desktop panel.

Programs register their StatusNotifierItem here; the watcher lists them in
RegisteredStatusNotifierItems and announces them, and drops an item when its owner
leaves the bus, as a panel would. Load with
    python3 -m dbusmock --session --template <this file>
"""

import dbus
import dbus.service

BUS_NAME = "org.kde.StatusNotifierWatcher"
MAIN_OBJ = "/StatusNotifierWatcher"
MAIN_IFACE = "org.kde.StatusNotifierWatcher"
SYSTEM_BUS = False

_ITEMS = "RegisteredStatusNotifierItems"


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        "IsStatusNotifierHostRegistered": dbus.Boolean(True),
        "ProtocolVersion": dbus.Int32(0),
        _ITEMS: dbus.Array([], signature="s"),
    }, signature="sv"))

    def owner_changed(name, old, new):
        if new:
            return
        items = list(mock.Get(MAIN_IFACE, _ITEMS))
        left = [i for i in items if i.split("/", 1)[0] != name]
        if left != items:
            mock.Set(MAIN_IFACE, _ITEMS, dbus.Array(left, signature="s"))
            for gone in set(items) - set(left):
                mock.EmitSignal(MAIN_IFACE, "StatusNotifierItemUnregistered", "s", [gone])

    mock.connection.add_signal_receiver(
        owner_changed, signal_name="NameOwnerChanged", dbus_interface="org.freedesktop.DBus",
        bus_name="org.freedesktop.DBus", path="/org/freedesktop/DBus")


@dbus.service.method(MAIN_IFACE, in_signature="s", out_signature="", sender_keyword="sender")
def RegisterStatusNotifierItem(self, service, sender=None):
    # The argument is a bus name (Qt sends its unique name) or an object path on the
    # caller's connection. Items are kept as "<bus name>/<path>" with the default path.
    if service.startswith("/"):
        item = sender + service
    else:
        item = service + "/StatusNotifierItem"
    items = list(self.Get(MAIN_IFACE, _ITEMS))
    if item not in items:
        items.append(item)
        self.Set(MAIN_IFACE, _ITEMS, dbus.Array(items, signature="s"))
    self.EmitSignal(MAIN_IFACE, "StatusNotifierItemRegistered", "s", [item])


@dbus.service.method(MAIN_IFACE, in_signature="s", out_signature="")
def RegisterStatusNotifierHost(self, service):
    self.EmitSignal(MAIN_IFACE, "StatusNotifierHostRegistered", "", [])

