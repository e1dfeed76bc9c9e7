"""Quitting the sender takes its display away from the desktop, and the receiver goes back to waiting."""

from desktop import ADDED, added_display
from lab import computer, display, scenario, until


@scenario
def quit():
    receiver = display.start_app("receiver")
    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    added_display()
    sender.await_log("session streaming to")

    assert sender.stop() == 0
    assert ADDED not in computer.monitors()
    assert list(computer.monitors().values()) == [(0, 0, 1920, 1080)]
    receiver.await_log("Session ended")
