"""Casts a new virtual monitor of a GNOME host as the app asks Mutter to, for scenarios and benchmarks that read it
themselves: `cast_session.py COMMANDS` prints "node N" once the cast's PipeWire stream is there. Lines appended to the
file COMMANDS then act: "move X Y" puts the pointer there on the cast monitor, and "leave" moves it onto the first
monitor. The cast ends with the program. Runs on the host, through `on`."""

import sys
import time
from pathlib import Path

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

MUTTER = "org.gnome.Mutter"
# What Mutter calls metadata: the cursor travels beside the frames, not in them.
CURSOR_AS_METADATA = 2
# How often the command file is looked at, in milliseconds.
COMMAND_POLL = 20


def main(commands):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    remote = dbus.Interface(bus.get_object(f"{MUTTER}.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop"),
                            f"{MUTTER}.RemoteDesktop")
    session_object = bus.get_object(f"{MUTTER}.RemoteDesktop", remote.CreateSession())
    session = dbus.Interface(session_object, f"{MUTTER}.RemoteDesktop.Session")
    session_id = session_object.Get(f"{MUTTER}.RemoteDesktop.Session", "SessionId",
                                    dbus_interface="org.freedesktop.DBus.Properties")
    cast = dbus.Interface(bus.get_object(f"{MUTTER}.ScreenCast", "/org/gnome/Mutter/ScreenCast"), f"{MUTTER}.ScreenCast")
    cast_path = cast.CreateSession(dbus.Dictionary({"remote-desktop-session-id": session_id}, signature="sv"))
    cast_session = dbus.Interface(bus.get_object(f"{MUTTER}.ScreenCast", cast_path), f"{MUTTER}.ScreenCast.Session")
    properties = dbus.Dictionary({"cursor-mode": dbus.UInt32(CURSOR_AS_METADATA)}, signature="sv")
    stream = cast_session.RecordVirtual(properties)

    def added(node):
        print("node", int(node), flush=True)

    bus.add_signal_receiver(added, "PipeWireStreamAdded", f"{MUTTER}.ScreenCast.Stream", path=stream)
    loop = GLib.MainLoop()
    bus.add_signal_receiver(lambda: loop.quit(), "Closed", f"{MUTTER}.RemoteDesktop.Session",
                            path=session_object.object_path)

    done = 0

    def act():
        nonlocal done
        lines = Path(commands).read_text().splitlines() if Path(commands).exists() else []
        for line in lines[done:]:
            words = line.split()
            if words[0] == "move":
                session.NotifyPointerMotionAbsolute(stream, dbus.Double(words[1]), dbus.Double(words[2]))
            elif words[0] == "leave":
                session.NotifyPointerMotionAbsolute(stream, dbus.Double(0), dbus.Double(0))
                session.NotifyPointerMotionRelative(dbus.Double(-100), dbus.Double(0))
        done = len(lines)
        return True

    GLib.timeout_add(COMMAND_POLL, act)
    session.Start()
    loop.run()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
