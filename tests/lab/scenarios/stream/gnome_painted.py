# LAB_GNOME=computer
"""On a GNOME computer each character that a program draws on the added display shows on the display, however the
compositor hands its pictures over: 200 characters, each drawn only once the one before has shown, so that nothing
later would bring back a picture lost on the way."""

from signal import SIGUSR1

from characters import put_characters, start_painter
from desktop import start_stream
from lab import computer, scenario

CHARACTERS = 200


@scenario
def gnome_painted():
    computer.set_defaults(forwardMicrophone=False)
    receiver, sender, box = start_stream()
    painter = start_painter(box, by_keys=False)
    late = put_characters(painter, CHARACTERS, lambda: painter.send(SIGUSR1))
    assert not late, f"characters {late} of {CHARACTERS} did not show"
    painter.stop()
    assert sender.stop() == 0
    assert receiver.stop() == 0
