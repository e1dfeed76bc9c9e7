"""The display's microphone lent to the computer: a program that records the virtual microphone hears the display's,
which runs only while one records, and the computer's own input comes back after the session."""

import base64
import os
import time

from lab import APP, computer, display, until
from peer import Peer, advertised
from tones import heard, recorded_loudness, speak

AUDIO = APP.parent.parent / "Library/Audio"
SOURCE = "corvane.tavrin.microphone.source"
TONE = 880


def default_input():
    return computer.run("pactl", "get-default-source").strip()


def start_the_microphones():
    """Starts the computer's audio host with the virtual microphone, and a tone in the display's microphone."""
    host = computer.start(AUDIO / "lumivar-audio-host", "--drivers", AUDIO)
    host.await_log("Tavrin Microphone")
    speak(display, TONE)


def untrusted_sender_gets_nothing(port, receiver):
    """A sender that has proved no key, off the cable, gets nothing of the microphone."""
    until(lambda: "eth1" in advertised(), "the receiver on Ethernet")
    stranger = Peer(display.ethernet, port)
    welcome = stranger.hello(senderID="stranger", nonce=base64.b64encode(os.urandom(16)).decode(),
                             takesMicrophone=True)
    # It is not even told that the display would lend one, and asking anyway gets it nothing.
    assert "lendsMicrophone" not in welcome, welcome
    stranger.send("microphoneWanted", bytes([1]))
    receiver.await_log("Kept the microphone: no pairing key or cable")
    time.sleep(1)
    assert "microphone on" not in receiver.log(), receiver.log()
    stranger.bye()
    receiver.await_log("Session ended")


def record_through_pulse(receiver, sender):
    """The virtual microphone becomes the computer's input, the display's microphone goes on only once a program
    records it through the PulseAudio interface, and off when it stops; answers where the log stood then."""
    until(lambda: default_input() == SOURCE, "the virtual microphone as the computer's input")
    assert "microphone on" not in receiver.log()

    heard(computer, SOURCE, TONE)
    receiver.await_log("microphone on")
    sender.await_log("records from Tavrin Microphone; asking the receiver")
    # Nobody records any more: the display's microphone is let go.
    return receiver.await_log("microphone off").end()


def record_through_pipewire(receiver, since):
    """A program that speaks PipeWire's own protocol, and not the PulseAudio interface, is a recorder too."""
    until(lambda: recorded_loudness(computer, TONE) > 0.05, "the tone in what pw-record records")
    receiver.await_log("microphone off", since=since)


def end_the_session(receiver, sender):
    """The computer's own input comes back when the sender quits."""
    assert sender.stop() == 0
    until(lambda: default_input() == "microphone", "the computer's own input again")
    assert receiver.stop() == 0
