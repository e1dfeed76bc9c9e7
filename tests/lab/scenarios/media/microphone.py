"""A tone in the display's microphone is recorded on the computer from the virtual microphone, which the computer asks
the display for only while a program records from it. While it is lent the virtual microphone is the computer's
input, and the computer's own input comes back afterwards. A sender that has proved no key, off the cable, gets
nothing of the microphone."""

import base64
import os
import time

from desktop import start_stream
from lab import APP, computer, display, scenario, until
from peer import Peer, advertised, start_receiver
from tones import heard, recorded_loudness, speak

AUDIO = APP.parent.parent / "Library/Audio"
SOURCE = "corvane.tavrin.microphone.source"
TONE = 880


def default_input():
    return computer.run("pactl", "get-default-source").strip()


def untrusted_sender_gets_nothing(port, receiver):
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


@scenario
def microphone():
    host = computer.start(AUDIO / "lumivar-audio-host", "--drivers", AUDIO)
    host.await_log("Tavrin Microphone")
    speak(display, TONE)

    # Off the cable and without pairing, so that a stranger gets in at all.
    display.set_defaults(cableOnly=False, pairedOnly=False)
    receiver, port = start_receiver()
    untrusted_sender_gets_nothing(port, receiver)

    sender = start_stream("--microphone", receiver=receiver).sender
    until(lambda: default_input() == SOURCE, "the virtual microphone as the computer's input")
    assert "microphone on" not in receiver.log()

    heard(computer, SOURCE, TONE)
    receiver.await_log("microphone on")
    sender.await_log("records from Tavrin Microphone; asking the receiver")
    # Nobody records any more: the display's microphone is let go.
    off = receiver.await_log("microphone off").end()

    # A program that speaks PipeWire's own protocol, and not the PulseAudio interface, is a recorder too.
    until(lambda: recorded_loudness(computer, TONE) > 0.05, "the tone in what pw-record records")
    receiver.await_log("microphone off", since=off)

    assert sender.stop() == 0
    until(lambda: default_input() == "microphone", "the computer's own input again")
    assert receiver.stop() == 0
