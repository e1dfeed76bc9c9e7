"""A window that writes down the keys and buttons that reach it, read back as a person would describe them."""

import re

from lab import until

SHIFT, CONTROL, FIRST_BUTTON = 0x1, 0x4, 0x100
MODIFIERS = re.compile(r"(Shift|Control|Alt|Meta|Super|Caps_Lock)_?[LR]?$")


class EventReader:
    """An `xev` window at (left, top) of the host's desktop."""

    def __init__(self, host, left, top):
        self._host = host
        self._process = host.start("xev", "-geometry", f"500x300+{left}+{top}", "-event", "keyboard",
                                   "-event", "button", "-event", "mouse", "-event", "structure", "-event", "focus")
        until(lambda: "MapNotify" in self._process.log(), "the window")

    def _events(self, kind):
        """The state and the rest of each event of that kind, oldest first."""
        blocks = self._process.log().split("\n\n")
        return [(int(re.search(r"state (0x[0-9a-f]+)", block)[1], 16), block)
                for block in blocks if block.lstrip().startswith(kind + " event") and "state 0x" in block]

    def activate(self):
        """Asks the window manager for the window to be the active one, as a taskbar does: GNOME 48's shell left a new
        window of the lab's without the keyboard until asked so."""
        window = re.search(r"Outer window is (0x[0-9a-f]+)", self._process.log())[1]
        self._host.run("xdotool", "windowactivate", window)

    def focused(self):
        """The window has the keyboard."""
        changes = re.findall(r"^(FocusIn|FocusOut) event", self._process.log(), re.M)
        return bool(changes) and changes[-1] == "FocusIn"

    def presses(self):
        """The number of each button that went down."""
        return [int(re.search(r"button (\d+)", block)[1]) for _, block in self._events("ButtonPress")]

    def text(self):
        """What was typed; a key typed with Control is written ^ and the key."""
        typed = ""
        for state, block in self._events("KeyPress"):
            name = re.search(r"keysym 0x[0-9a-f]+, (\w+)\)", block)[1]
            if MODIFIERS.match(name):
                continue
            character = " " if name == "space" else name
            typed += f"^{character}" if state & CONTROL else character
        return typed

    def keys_held(self):
        """The key codes that went down more often than they came up."""
        def codes(kind):
            return [re.search(r"keycode (\d+)", block)[1] for _, block in self._events(kind)]
        released = codes("KeyRelease")
        return {code for code in set(codes("KeyPress")) if codes("KeyPress").count(code) > released.count(code)}

    def moved(self):
        """The pointer moved in the window."""
        return bool(self._events("MotionNotify"))

    def dragged(self):
        """The pointer moved with the first button down."""
        return any(state & FIRST_BUTTON for state, _ in self._events("MotionNotify"))

    def stop(self):
        self._process.stop()
