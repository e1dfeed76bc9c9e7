# LAB_GNOME=computer
"""On a GNOME computer a program that records the virtual microphone hears the display's microphone, as on X11,
through the PulseAudio interface and through PipeWire's own, and while the computer's sound plays on its headphones;
the display's microphone runs only while one records, and the computer's own input comes back after the session."""

from desktop import start_stream
from lab import computer, scenario, until
from lent_microphone import end_the_session, record_through_pipewire, record_through_pulse, start_the_microphones


@scenario
def gnome_microphone():
    start_the_microphones()
    receiver, sender, _ = start_stream("--microphone")
    off = record_through_pulse(receiver, sender)

    # With the sound on headphones no tap of ours runs, and the device keeps time by its own clock, not by the
    # compositor's screen cast, which cycles only when the screen changes.
    computer.run("pactl", "load-module", "module-null-sink", "sink_name=buds", "sink_properties=device.bus=bluetooth")
    computer.run("pactl", "set-default-sink", "buds")
    until(lambda: "lumivar-tap" not in computer.run("pactl", "list", "short", "sinks"), "the sound tap to go")
    record_through_pipewire(receiver, off)
    end_the_session(receiver, sender)
