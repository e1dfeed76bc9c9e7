"""When either app is killed in the middle of a stream, the other ends its session with a reason, and the next
session works. The killed computer app's display goes with it, as it would at a quit, and the window on it comes back
to the main display, before any app starts again; the computer connects by itself to a new display app."""

import signal

from desktop import added_box, open_window, shows_the_window, start_stream
from lab import computer, display, scenario, until
from windows import frame, window_of, within

# A killed process that had not read all that came to it leaves the kernel to answer with a reset.
KILLED = "(connection closed|read: Connection reset) by peer"


def streams(sender, since=0):
    """Waits for the stream to start, and for a window that is put on the added display to show on the display."""
    sender.await_log("session streaming to display over thunderbolt0", since)
    window = open_window("Streaming")
    until(shows_the_window, "the window on the display")
    return window


@scenario
def killed():
    receiver, sender, _ = start_stream()
    window = streams(sender)

    stranded = window_of("xmessage")
    sender.stop(signal.SIGKILL)
    receiver.await_log(f"Session ended: {KILLED}")
    until(lambda: added_box() is None, "the killed app's display to go")
    assert list(computer.monitors().values()) == [(0, 0, 1920, 1080)], computer.monitors()
    until(lambda: within(frame(stranded), (0, 0, 1920, 1080)),
          lambda: f"the window on the killed app's display to come back, not at {frame(stranded)}")
    window.stop()

    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    window = streams(sender)
    assert "undoing what an earlier run left behind" not in sender.log()

    seen = len(sender.log())
    receiver.stop(signal.SIGKILL)
    sender.await_log(f"session ended: {KILLED}", seen)
    until(lambda: added_box() is None, "the added display to go")
    window.stop()

    receiver = display.start_app("receiver")
    window = streams(sender, seen)
    display.screenshot("again")
    assert sender.stop() == 0
    assert receiver.stop() == 0
