# LAB_GNOME=computer
"""A GNOME computer's sound plays on the display and not at home while a session streams, with the computer's level
and mute, as on X11; it comes back home when the sender is killed."""

import signal

from desktop import start_stream
from lab import computer, display, scenario, until
from tones import heard, level, play, silent, write_tone

TONE = 440


@scenario
def gnome_sound():
    computer.set_defaults(forwardMicrophone=False)
    tone = play(computer, write_tone(computer.home / "tone.wav", TONE, 600))
    heard(computer, "speakers.monitor", TONE)
    display.run("pactl", "set-sink-volume", "speakers", "90%")

    receiver, sender, _ = start_stream()
    heard(display, "speakers.monitor", TONE)
    silent(computer, "speakers.monitor", TONE)

    for volume, muted in ((40, True), (75, False)):
        computer.run("pactl", "set-sink-volume", "speakers", f"{volume}%")
        computer.run("pactl", "set-sink-mute", "speakers", int(muted))
        until(lambda: level(display) == (volume, muted), f"the display's level at {volume}%, muted {muted}")

    sender.stop(signal.SIGKILL)
    heard(computer, "speakers.monitor", TONE)
    receiver.await_log("Session ended")
    silent(display, "speakers.monitor", TONE)
    until(lambda: level(display) == (90, False), "the display's own level again")
    assert tone.running()
    assert receiver.stop() == 0
