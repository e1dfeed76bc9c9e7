"""A person's keyboard and mouse on a GNOME host, played through the shell's remote desktop interface.

`RemoteInput(host)` holds one session for the whole scenario, so that the shell keeps its virtual pointer and keyboard
(a session that ends takes them away, and the first key after a start is lost). Run on the host, through `on`, as
`shell_input.py FILE`, it plays the steps appended to FILE and counts them in FILE.done."""

import os
import sys
import time
from pathlib import Path

from lab import until

# Linux's codes of the buttons.
BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}
# The shell's flags of a scroll from a trackpad, and of its end.
FINGER, FINGER_END = 4, 5
# A key that nothing uses, to spend the start's lost key on.
UNUSED_KEY = 194
KEYS = {letter: code for code, letter in
        [(16, "q"), (17, "w"), (18, "e"), (19, "r"), (20, "t"), (21, "y"), (22, "u"), (23, "i"), (24, "o"), (25, "p"),
         (30, "a"), (31, "s"), (32, "d"), (33, "f"), (34, "g"), (35, "h"), (36, "j"), (37, "k"), (38, "l"), (44, "z"),
         (45, "x"), (46, "c"), (47, "v"), (48, "b"), (49, "n"), (50, "m"), (57, " ")]}
RETURN, TAB, GRAVE, LEFT_CONTROL, LEFT_ALT, LEFT_SUPER, RIGHT_ARROW = 28, 15, 41, 29, 56, 125, 106


class RemoteInput:
    def __init__(self, host):
        self._steps = host.home / "remote-input"
        self._done = Path(f"{self._steps}.done")
        self._sent = 0
        self._process = host.start("/usr/bin/python3", __file__, self._steps)
        until(self._done.exists, "the shell's remote desktop session")

    def _play(self, *steps):
        with self._steps.open("a") as file:
            file.writelines(f"{step}\n" for step in steps)
        self._sent += len(steps)
        until(lambda: self._done.read_text().split() == ["done", str(self._sent)], f"the steps {steps} played")

    def move(self, dx, dy):
        self._play(f"move {dx} {dy}")

    def click(self, button=1):
        self._play(f"button {BUTTONS[button]} 1", f"button {BUTTONS[button]} 0")

    def key(self, *codes):
        """Presses the keys in turn and lets them go in the other order."""
        self._play(*[f"key {code} 1" for code in codes], *[f"key {code} 0" for code in reversed(codes)])

    def type(self, text):
        for letter in text:
            self.key(KEYS[letter])

    def scroll(self, dx, dy):
        """As a trackpad does, in pixels."""
        self._play(f"axis {dx} {dy} {FINGER}", f"axis 0 0 {FINGER_END}")

    def notch(self, steps, axis=0):
        """As a wheel does; positive steps turn it down."""
        self._play(f"notch {axis} {steps}")


def play(session, kind, *values):
    import dbus

    if kind == "move":
        session.NotifyPointerMotionRelative(float(values[0]), float(values[1]))
    elif kind == "button":
        session.NotifyPointerButton(int(values[0]), values[1] == "1")
    elif kind == "key":
        session.NotifyKeyboardKeycode(dbus.UInt32(int(values[0])), values[1] == "1")
    elif kind == "axis":
        session.NotifyPointerAxis(float(values[0]), float(values[1]), dbus.UInt32(int(values[2])))
    elif kind == "notch":
        session.NotifyPointerAxisDiscrete(dbus.UInt32(int(values[0])), int(values[1]))


def serve(steps):
    import dbus

    bus = dbus.SessionBus()
    service = "org.gnome.Mutter.RemoteDesktop"
    desktop = dbus.Interface(bus.get_object(service, "/org/gnome/Mutter/RemoteDesktop"), service)
    session = dbus.Interface(bus.get_object(service, desktop.CreateSession()), f"{service}.Session")
    session.Start()
    session.NotifyKeyboardKeycode(dbus.UInt32(UNUSED_KEY), True)
    session.NotifyKeyboardKeycode(dbus.UInt32(UNUSED_KEY), False)
    done = Path(f"{steps}.done")
    done.write_text("ready\n")
    played = 0
    while True:
        lines = steps.read_text().splitlines() if steps.exists() else []
        for line in lines[played:]:
            try:
                play(session, *line.split())
            except dbus.DBusException as error:
                # A click on the shell's screen-sharing indicator ends this session too: what follows it counts as
                # played, since the shell takes nothing more.
                if error.get_dbus_name() not in ("org.freedesktop.DBus.Error.UnknownObject",
                                                "org.freedesktop.DBus.Error.UnknownMethod"):
                    raise
            # The shell takes each as an event of its own, as a person's hand makes them.
            time.sleep(0.03)
            played += 1
            done.write_text(f"done {played}\n")
        time.sleep(0.02)


if __name__ == "__main__":
    serve(Path(sys.argv[1]))
