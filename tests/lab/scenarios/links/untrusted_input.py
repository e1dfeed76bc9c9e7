"""A display admitted over Ethernet without pairing shows the computer's picture, but its keyboard and mouse do not
drive the computer: only a display on the cable, or one that proved a key, is trusted with that."""

import time

from desktop import start_stream
from lab import computer, display, scenario, until
from links import start_open_receiver
from reader import EventReader

# Long beyond the round trip of an event that would have been played.
QUIET = 3


@scenario
def untrusted_input():
    receiver = start_open_receiver("eth1")
    computer.set_link("thunderbolt0", up=False)
    # This lab installs no microphone driver, for which the popover would open by itself and take the keyboard.
    computer.set_defaults(forwardMicrophone=False)

    _, sender, box = start_stream(over="eth1", receiver=receiver)
    sender.await_log("admitted by display: open")
    reader = EventReader(computer, box[0] + 200, box[1] + 200)
    computer.run("xdotool", "mousemove", box[0] + 400, box[1] + 350)

    display.run("xdotool", "click", "1")
    display.run("xdotool", "type", "--delay", "60", "Not from here")
    display.run("xdotool", "click", "4")
    time.sleep(QUIET)
    assert reader.presses() == [] and reader.text() == "", (reader.presses(), reader.text())

    # The window would have seen them: the computer's own keyboard reaches it.
    computer.run("xdotool", "type", "--delay", "60", "ok")
    until(lambda: reader.text() == "ok", lambda: f"the computer's own typing, not {reader.text()!r}")
    assert sender.stop() == 0
