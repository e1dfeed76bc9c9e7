"""The computer's sound plays on the display and not at home while a session streams, with the computer's level and
mute, and stays at home while the computer plays on headphones; it comes back home when the sender is killed, and the
display's own level comes back when its session ends."""

from lab import computer, display, scenario
from streamed_sound import TONE, follow_the_level, kill_the_sender, stream_a_tone
from tones import heard, silent


@scenario
def sound():
    tone, receiver, sender = stream_a_tone()
    follow_the_level()

    # Headphones keep the sound here, as the lab's Bluetooth output, a sink known by its bus, shows.
    computer.run("pactl", "load-module", "module-null-sink", "sink_name=buds", "sink_properties=device.bus=bluetooth")
    computer.run("pactl", "set-default-sink", "buds")
    heard(computer, "buds.monitor", TONE)
    silent(display, "speakers.monitor", TONE)
    computer.run("pactl", "set-default-sink", "speakers")
    heard(display, "speakers.monitor", TONE)
    silent(computer, "buds.monitor", TONE)

    kill_the_sender(tone, receiver, sender)
