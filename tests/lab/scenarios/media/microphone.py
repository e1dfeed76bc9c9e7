"""A tone in the display's microphone is recorded on the computer from the virtual microphone, which the computer asks
the display for only while a program records from it. While it is lent the virtual microphone is the computer's
input, and the computer's own input comes back afterwards."""

from lab import APP, computer, display, scenario, until
from tones import heard, speak

AUDIO = APP.parent.parent / "Library/Audio"
SOURCE = "corvane.tavrin.microphone.source"
TONE = 880


def default_input():
    return computer.run("pactl", "get-default-source").strip()


@scenario
def microphone():
    host = computer.start(AUDIO / "lumivar-audio-host", "--drivers", AUDIO)
    host.await_log("Tavrin Microphone")
    speak(display, TONE)

    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    sender = computer.start_app("sender", "--connect", "*", "--log-stats", "--microphone")
    sender.await_log("session streaming to display over thunderbolt0")
    until(lambda: default_input() == SOURCE, "the virtual microphone as the computer's input")
    assert "microphone on" not in receiver.log()

    heard(computer, SOURCE, TONE)
    receiver.await_log("microphone on")
    sender.await_log("records from Tavrin Microphone; asking the receiver")
    # Nobody records any more: the display's microphone is let go.
    receiver.await_log("microphone off")

    assert sender.stop() == 0
    until(lambda: default_input() == "microphone", "the computer's own input again")
    assert receiver.stop() == 0
