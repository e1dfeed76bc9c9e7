"""The computer's sound, which a session takes to the display with the computer's level and mute, as a person with
an ear at each host hears it."""

import signal

from desktop import start_stream
from lab import computer, display, until
from tones import heard, level, play, silent, write_tone

TONE = 440
# The display's own level, which its sessions leave as they found it.
DISPLAY_LEVEL = 90


def stream_a_tone():
    """Plays a tone on the computer and starts a session, after which it sounds on the display and not at home;
    answers the tone, the receiver and the sender."""
    tone = play(computer, write_tone(computer.home / "tone.wav", TONE, 600))
    heard(computer, "speakers.monitor", TONE)
    display.run("pactl", "set-sink-volume", "speakers", f"{DISPLAY_LEVEL}%")

    receiver, sender, _ = start_stream()
    heard(display, "speakers.monitor", TONE)
    silent(computer, "speakers.monitor", TONE)
    return tone, receiver, sender


def follow_the_level():
    """The display plays at the computer's level and mute as they change."""
    for volume, muted in ((40, False), (40, True), (75, False)):
        computer.run("pactl", "set-sink-volume", "speakers", f"{volume}%")
        computer.run("pactl", "set-sink-mute", "speakers", int(muted))
        until(lambda: level(display) == (volume, muted), f"the display's level at {volume}%, muted {muted}")


def kill_the_sender(tone, receiver, sender):
    """The sound comes home when the sender is killed, and the display's own level comes back."""
    sender.stop(signal.SIGKILL)
    heard(computer, "speakers.monitor", TONE)
    receiver.await_log("Session ended")
    silent(display, "speakers.monitor", TONE)
    until(lambda: level(display) == (DISPLAY_LEVEL, False), "the display's own level again")
    assert tone.running()
    assert receiver.stop() == 0
