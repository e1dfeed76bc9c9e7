"""Pulling the cable ends a stream that runs over it, as unplugging a monitor would, even when Ethernet could carry it
on; plugging the cable back in brings the stream back by itself."""

import time

from desktop import added_box, added_display, start_stream
from lab import computer, scenario, until
from links import start_open_receiver

# Long enough for a session over Ethernet to have begun, had one been started.
QUIET = 5


@scenario
def cable_pulled():
    receiver, sender, _ = start_stream(receiver=start_open_receiver("eth1", "thunderbolt0"))

    computer.set_link("thunderbolt0", up=False)
    sender.await_log("session ended: Thunderbolt disconnected")
    receiver.await_log("Session ended")
    until(lambda: added_box() is None, "the added display to go")
    time.sleep(QUIET)
    assert sender.log().count("session streaming to") == 1, sender.log()
    assert "resuming" not in sender.log()

    computer.set_link("thunderbolt0", up=True)
    until(lambda: sender.log().count("session streaming to display over thunderbolt0") == 2, "the stream back")
    added_display()
    assert sender.stop() == 0
