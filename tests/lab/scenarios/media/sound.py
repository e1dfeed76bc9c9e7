"""The computer's sound plays on the display and not at home while a session streams, with the computer's level and
mute, and stays at home while the computer plays on headphones; it comes back home when the sender is killed, and the
display's own level comes back when its session ends."""

import signal

from desktop import start_stream
from lab import computer, display, scenario, until
from tones import heard, level, play, silent, write_tone

TONE = 440


@scenario
def sound():
    tone = play(computer, write_tone(computer.home / "tone.wav", TONE, 600))
    heard(computer, "speakers.monitor", TONE)
    display.run("pactl", "set-sink-volume", "speakers", "90%")

    receiver, sender, _ = start_stream()
    heard(display, "speakers.monitor", TONE)
    silent(computer, "speakers.monitor", TONE)

    for volume, muted in ((40, False), (40, True), (75, False)):
        computer.run("pactl", "set-sink-volume", "speakers", f"{volume}%")
        computer.run("pactl", "set-sink-mute", "speakers", int(muted))
        until(lambda: level(display) == (volume, muted), f"the display's level at {volume}%, muted {muted}")

    # Headphones keep the sound here, as the lab's Bluetooth output, a sink known by its bus, shows.
    computer.run("pactl", "load-module", "module-null-sink", "sink_name=buds", "sink_properties=device.bus=bluetooth")
    computer.run("pactl", "set-default-sink", "buds")
    heard(computer, "buds.monitor", TONE)
    silent(display, "speakers.monitor", TONE)
    computer.run("pactl", "set-default-sink", "speakers")
    heard(display, "speakers.monitor", TONE)
    silent(computer, "buds.monitor", TONE)

    sender.stop(signal.SIGKILL)
    heard(computer, "speakers.monitor", TONE)
    receiver.await_log("Session ended")
    silent(display, "speakers.monitor", TONE)
    until(lambda: level(display) == (90, False), "the display's own level again")
    assert tone.running()
    assert receiver.stop() == 0
