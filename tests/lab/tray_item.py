"""Run on a host: prints as JSON the largest picture that our StatusNotifierItem hands the panel, as rows of (red, green,
blue, alpha), or null while none is registered."""

import json
import sys

import dbus

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"

bus = dbus.SessionBus()
watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher")
pictures = []
for item in watcher.Get(WATCHER, "RegisteredStatusNotifierItems", dbus_interface=dbus.PROPERTIES_IFACE):
    name, _, path = str(item).partition("/")
    try:
        properties = bus.get_object(name, "/" + (path or "StatusNotifierItem"))
        if str(properties.Get(ITEM, "Title", dbus_interface=dbus.PROPERTIES_IFACE)) != sys.argv[1]:
            continue
        pictures = properties.Get(ITEM, "IconPixmap", dbus_interface=dbus.PROPERTIES_IFACE)
    except dbus.DBusException:
        continue
if not pictures:
    print("null")
    sys.exit()
width, height, data = max(pictures, key=lambda picture: picture[0])
data = bytes(data)
# Each pixel is ARGB32 in network byte order.
print(json.dumps([[data[at + 1], data[at + 2], data[at + 3], data[at]] for at in range(0, width * height * 4, 4)]))
