# LAB_GNOME=computer
"""On a GNOME computer the display extends the desktop as on X11: a monitor of the panel's size at the right of the
computer's own, whose picture the display shows, and the display's keyboard and mouse reach a window on it. The
monitor goes when the app quits, and when it is killed."""

import signal

from desktop import await_likeness
from lab import computer, display, scenario, until
from reader import EventReader

PANEL = "Meta-0"


def added(host=computer):
    """The box of the monitor that is not the computer's own, or none."""
    others = [box for name, box in host.monitors().items() if name != PANEL]
    return others[0] if others else None


def stream(sender):
    sender.await_log("session streaming to display over thunderbolt0")
    return until(added, "the added monitor")


@scenario
def gnome_extend():
    computer.set_defaults(forwardMicrophone=False)
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    box = stream(sender)
    assert box == (1920, 0, 3840, 1080), box

    # GNOME tells no program where its pointer is, so the display's held pointer starts from the middle of the picture,
    # where the window is.
    reader = EventReader(computer, box[0] + 760, box[1] + 400)
    await_likeness(box, "the window on the display")

    for _ in range(5):
        display.run("xdotool", "mousemove_relative", "--", "20", "10")
    display.run("xdotool", "click", "1")
    until(lambda: 1 in reader.presses(), "the click in the window")
    display.run("xdotool", "type", "--delay", "60", "Hi There")
    until(lambda: reader.text() == "Hi There", lambda: f"the typing in the window, not {reader.text()!r}")
    display.run("xdotool", "mousedown", "1")
    for _ in range(5):
        display.run("xdotool", "mousemove_relative", "--", "20", "10")
    display.run("xdotool", "mouseup", "1")
    until(reader.dragged, "a drag with the button held")
    display.run("xdotool", "click", "5")
    display.run("xdotool", "click", "4")
    until(lambda: {4, 5} <= set(reader.presses()), "the wheel turned both ways")
    assert not reader.keys_held(), "every key that went down came up again"

    sender.stop()
    until(lambda: added() is None, "the monitor to go when the app quits")

    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    stream(sender)
    sender.stop(signal.SIGKILL)
    until(lambda: added() is None, "the monitor to go when the app is killed")
    receiver.await_log("Session ended")
