"""A tone in the display's microphone is recorded on the computer from the virtual microphone, which the computer asks
the display for only while a program records from it. While it is lent the virtual microphone is the computer's
input, and the computer's own input comes back afterwards. A sender that has proved no key, off the cable, gets
nothing of the microphone."""

from desktop import start_stream
from lab import display, scenario
from lent_microphone import (end_the_session, record_through_pipewire, record_through_pulse, start_the_microphones,
                             untrusted_sender_gets_nothing)
from peer import start_receiver


@scenario
def microphone():
    start_the_microphones()

    # Off the cable and without pairing, so that a stranger gets in at all.
    display.set_defaults(cableOnly=False, pairedOnly=False)
    receiver, port = start_receiver()
    untrusted_sender_gets_nothing(port, receiver)

    sender = start_stream("--microphone", receiver=receiver).sender
    off = record_through_pulse(receiver, sender)
    record_through_pipewire(receiver, off)
    end_the_session(receiver, sender)
