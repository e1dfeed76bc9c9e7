# LAB_GNOME=computer
"""A GNOME computer's sound plays on the display and not at home while a session streams, with the computer's level
and mute, as on X11; it comes back home when the sender is killed."""

from lab import computer, scenario
from streamed_sound import follow_the_level, kill_the_sender, stream_a_tone


@scenario
def gnome_sound():
    computer.set_defaults(forwardMicrophone=False)
    tone, receiver, sender = stream_a_tone()
    follow_the_level()
    kill_the_sender(tone, receiver, sender)
