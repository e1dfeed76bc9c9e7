"""Asks a GNOME host's shell what a person would see: `shell.py screenshot FILE` saves its whole screen as PNG, and
`shell.py monitors` prints each logical monitor's box by its connector, as JSON, and `shell.py primary` the connector
of the primary one. Runs on the host, through `on`."""

import json
import sys
import time

import dbus

# The shell takes screenshots only for the programs that own one of a few names, the screenshot tool's among them.
SCREENSHOT_TOOL = "org.gnome.Screenshot"
# The shell learns of a new owner from a signal, which may come after our call; it answers AccessDenied until then.
SCREENSHOT_PATIENCE = 10


def screenshot(bus, file):
    bus.request_name(SCREENSHOT_TOOL, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    shell = dbus.Interface(bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot"),
                           "org.gnome.Shell.Screenshot")
    deadline = time.monotonic() + SCREENSHOT_PATIENCE
    while True:
        try:
            success, _ = shell.Screenshot(False, False, file)
            break
        except dbus.DBusException as error:
            if error.get_dbus_name() != "org.freedesktop.DBus.Error.AccessDenied" or time.monotonic() > deadline:
                raise
            time.sleep(0.05)
    if not success:
        sys.exit(f"the shell took no screenshot into {file}")


def monitors(bus):
    config = dbus.Interface(bus.get_object("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig"),
                            "org.gnome.Mutter.DisplayConfig")
    _, physical, logical, _ = config.GetCurrentState()
    sizes = {}
    for (connector, *_), modes, _ in physical:
        for _, width, height, _, _, _, properties in modes:
            if properties.get("is-current"):
                sizes[str(connector)] = (int(width), int(height))
    boxes = {}
    for x, y, scale, _, _, shown, _ in logical:
        for connector, *_ in shown:
            width, height = sizes[str(connector)]
            boxes[str(connector)] = (int(x), int(y), int(x + width / scale), int(y + height / scale))
    print(json.dumps(boxes))


def primary(bus):
    config = dbus.Interface(bus.get_object("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig"),
                            "org.gnome.Mutter.DisplayConfig")
    _, _, logical, _ = config.GetCurrentState()
    for _, _, _, _, is_primary, shown, _ in logical:
        if is_primary:
            print(shown[0][0])


if __name__ == "__main__":
    session = dbus.SessionBus()
    if sys.argv[1:2] == ["screenshot"] and len(sys.argv) == 3:
        screenshot(session, sys.argv[2])
    elif sys.argv[1:] == ["monitors"]:
        monitors(session)
    elif sys.argv[1:] == ["primary"]:
        primary(session)
    else:
        sys.exit(__doc__)
