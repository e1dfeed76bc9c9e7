"""A StatusNotifierWatcher, as a panel or GNOME's AppIndicator extension registers one: it takes the items that
programs register, and prints for each the item's service and the colour and size of its icon. Runs on a host until
it is ended; `status_watcher.py` prints "watching" once it owns its name."""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.kde.StatusNotifierWatcher"
WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
ITEM_PATH = "/StatusNotifierItem"
# Qt reads the watcher's properties through its introspection, which dbus-python would give without them.
INTROSPECTION = f"""<node>
  <interface name="{WATCHER}">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg name="interface" type="s" direction="in"/><arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="GetAll">
      <arg name="interface" type="s" direction="in"/><arg name="values" type="a{{sv}}" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg name="xml" type="s" direction="out"/></method>
  </interface>
</node>"""


def say(*words):
    print(*words, flush=True)


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.items = []

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender):
        # An item names its service, or only its path on the caller's connection.
        name, path = (sender, service) if service.startswith("/") else (service, ITEM_PATH)
        self.items.append(f"{name}{path}")
        self.StatusNotifierItemRegistered(f"{name}{path}")
        # The item waits for this answer before it answers anyone, so it is read once the answer has gone.
        GLib.idle_add(self.describe, name, path)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"IsStatusNotifierHostRegistered": True, "ProtocolVersion": dbus.Int32(0),
                "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s")}

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, out_signature="s")
    def Introspect(self):
        return INTROSPECTION

    def describe(self, name, path):
        item = dbus.Interface(self.bus.get_object(name, path), dbus.PROPERTIES_IFACE)
        pixmaps = item.Get(ITEM, "IconPixmap")
        width, height, pixels = max(pixmaps, key=lambda pixmap: pixmap[0])
        # ARGB in network order; the middle of the icon.
        at = 4 * (height // 2 * width + width // 2)
        red, green, blue = (int(pixels[at + offset]) for offset in (1, 2, 3))
        say("item", name, path, "title", repr(str(item.Get(ITEM, "Title"))), "icon", f"{width}x{height}",
            f"rgb({red},{green},{blue})")
        return False


if __name__ == "__main__":
    DBusGMainLoop(set_as_default=True)
    session = dbus.SessionBus()
    watcher = Watcher(session)
    if session.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        sys.exit(f"{NAME} has an owner already")
    say("watching")
    GLib.MainLoop().run()
