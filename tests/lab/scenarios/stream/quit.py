"""Quitting the sender takes its display away from the desktop, and the receiver goes back to waiting."""

from desktop import ADDED, start_stream
from lab import computer, scenario


@scenario
def quit():
    receiver, sender, _ = start_stream()

    assert sender.stop() == 0
    assert ADDED not in computer.monitors()
    assert list(computer.monitors().values()) == [(0, 0, 1920, 1080)]
    receiver.await_log("Session ended")
