# LAB_GNOME=computer
"""On a GNOME computer a program that records the virtual microphone hears the display's microphone, as on X11,
through the PulseAudio interface and through PipeWire's own, and while the computer's sound plays on its headphones;
the display's microphone runs only while one records, and the computer's own input comes back after the session."""

from desktop import start_stream
from lab import APP, computer, display, scenario, until
from tones import heard, recorded_loudness, speak

AUDIO = APP.parent.parent / "Library/Audio"
SOURCE = "corvane.tavrin.microphone.source"
TONE = 880


def default_input():
    return computer.run("pactl", "get-default-source").strip()


@scenario
def gnome_microphone():
    host = computer.start(AUDIO / "lumivar-audio-host", "--drivers", AUDIO)
    host.await_log("Tavrin Microphone")
    speak(display, TONE)

    receiver, sender, _ = start_stream("--microphone")
    until(lambda: default_input() == SOURCE, "the virtual microphone as the computer's input")
    assert "microphone on" not in receiver.log()

    heard(computer, SOURCE, TONE)
    receiver.await_log("microphone on")
    sender.await_log("records from Tavrin Microphone; asking the receiver")
    off = receiver.await_log("microphone off").end()

    # With the sound on headphones no tap of ours runs, and the device keeps time by its own clock, not by the
    # compositor's screen cast, which cycles only when the screen changes.
    computer.run("pactl", "load-module", "module-null-sink", "sink_name=buds", "sink_properties=device.bus=bluetooth")
    computer.run("pactl", "set-default-sink", "buds")
    until(lambda: "lumivar-tap" not in computer.run("pactl", "list", "short", "sinks"), "the sound tap to go")
    until(lambda: recorded_loudness(computer, TONE) > 0.05, "the tone in what pw-record records")
    receiver.await_log("microphone off", since=off)

    assert sender.stop() == 0
    until(lambda: default_input() == "microphone", "the computer's own input again")
    assert receiver.stop() == 0
