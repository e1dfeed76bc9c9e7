# LAB_GNOME=computer
"""On a GNOME computer the first key that the display sends after a session starts reaches the window, although Mutter
drops the first press of a new keyboard; and a key that is down when the sender quits, or is killed, comes up in the
window, so that nothing keeps on typing or stays held."""

import itertools
import signal
from pathlib import Path

from desktop import added_display
from lab import computer, display, scenario, until
from reader import EventReader

WATCHER = Path(__file__).resolve().parents[2] / "status_watcher.py"
NUDGES = itertools.cycle((4, -4))


def stream():
    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    sender.await_log("session streaming to display over thunderbolt0")
    return sender, added_display()


def nudge():
    """Moves the display's mouse a little, this way and back in turn, so that the pointer stays where it was."""
    display.run("xdotool", "mousemove_relative", "--", str(next(NUDGES)), "0")


@scenario
def gnome_keys():
    computer.set_defaults(forwardMicrophone=False)
    # A desktop with a tray, as GNOME's AppIndicator extension gives one: without it the app's icon would open in a
    # window of its own two seconds after each start, which would take the keyboard from the reader.
    computer.start("/usr/bin/python3", WATCHER).await_log("^watching$")
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    sender, box = stream()
    # The new window takes the keyboard, so that a key is the first input that the session brings. The X server's focus
    # comes first, the shell's keyboard only once Xwayland has told the shell which surface the window is, which a
    # loaded machine may delay past a word's typing; until then keys reach no window. The shell's pointer reaches the
    # window from then on too, and the app moves it through another session than its keys'.
    reader = EventReader(computer, box[0] + 760, box[1] + 400)
    until(lambda: reader.focused() or reader.activate(), "the keyboard in the window")
    until(lambda: nudge() or reader.moved(), "the shell's pointer in the window")
    display.run("xdotool", "type", "--delay", "60", "first")
    until(lambda: reader.text() == "first", lambda: f"every key of the first word, not {reader.text()!r}")

    for end in (sender.stop, lambda: sender.stop(signal.SIGKILL)):
        display.run("xdotool", "keydown", "k")
        until(reader.keys_held, "the key down in the window")
        seen = len(receiver.log())
        end()
        until(lambda: not reader.keys_held(), "the held key to come up when the sender goes")
        display.run("xdotool", "keyup", "k")
        receiver.await_log("Session ended", since=seen)
        sender, box = stream()
    assert sender.stop() == 0
