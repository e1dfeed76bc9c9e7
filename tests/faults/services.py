"""The desktop services that the apps lean on, Avahi, PipeWire and the keyring, are restarted under a running stream and
are missing when the apps start. A stream goes on without them, an app that starts without one says so in a line that
names the cause and its cure, and once the service is back the apps use it again."""

import os
import time

from desktop import added_display
from desktops import Desktops
from faults import STREAMING, listening, restart_service, say, start_service, stop_service
from lab import computer, display, scenario, until
from peer import advertised
from tones import heard, play, silent, write_tone

TONE = 440
# Long enough for a session that was going to end to have ended.
QUIET = 3


def start_receiver(wait=True):
    receiver = display.start_app("receiver")
    if wait:
        receiver.await_log("Waiting for a sender")
    return receiver


def start_sender():
    return computer.start_app("sender", "--connect", "*", "--log-stats")


def advertised_again():
    """The computer sees the running receiver on the cable, and not one that has gone."""
    until(lambda: advertised().get("thunderbolt0", (0,))[0] in listening(display), "the receiver on the cable")


def streams_on(sender, receiver, fault):
    """Runs the fault under a stream, which goes on through it."""
    sender.await_log(STREAMING)
    seen = len(sender.log()), len(receiver.log())
    fault()
    time.sleep(QUIET)
    assert "session ended" not in sender.log()[seen[0]:], sender.log()[seen[0]:]
    assert "Session ended" not in receiver.log()[seen[1]:], receiver.log()[seen[1]:]


def quit(*apps):
    for app in apps:
        assert app.stop() == 0


def avahi_restarted(host):
    receiver, sender = start_receiver(), start_sender()
    streams_on(sender, receiver, lambda: restart_service(host, "avahi-daemon"))
    advertised_again()
    quit(sender, receiver)


def avahi_missing(host):
    stop_service(host, "avahi-daemon")
    receiver = start_receiver(wait=False)
    sender = start_sender()
    app = receiver if host == display else sender
    app.await_log(r"discovery: no avahi-daemon \(.*\), so .*; install it and run")
    start_service(host, "avahi-daemon")
    app.await_log("discovery: avahi-daemon is running")
    sender.await_log(STREAMING)
    added_display()
    quit(sender, receiver)


def pipewire_restarted(host, desktops):
    receiver, sender = start_receiver(), start_sender()
    streams_on(sender, receiver, lambda: desktops.restart_sound(host))
    # The sound that the computer plays after the restart is heard on the display again, and not at home.
    tone = play(computer, write_tone(computer.home / "tone.wav", TONE, 60))
    heard(display, "speakers.monitor", TONE)
    silent(computer, "speakers.monitor", TONE)
    tone.stop()
    quit(sender, receiver)


def pipewire_missing(host, desktops):
    apps = []

    def launch():
        apps.extend((start_receiver(wait=False), start_sender()))
        (apps[0] if host == display else apps[1]).await_log(r"sound: no PipeWire daemon \(.*\), so there is no sound")
        apps[1].await_log(STREAMING)
        added_display()

    desktops.restart_sound(host, stopped=launch)
    quit(apps[1], apps[0])


def keyring_restarted(host):
    receiver, sender = start_receiver(), start_sender()
    streams_on(sender, receiver, lambda: restart_service(host, "gnome-keyring-daemon"))
    quit(sender, receiver)


def keyring_missing(host):
    stop_service(host, "gnome-keyring-daemon")
    receiver, sender = start_receiver(), start_sender()
    # The cable needs no key.
    sender.await_log(STREAMING)
    added_display()
    quit(sender, receiver)
    start_service(host, "gnome-keyring-daemon")


@scenario
def services():
    desktops = Desktops()
    cases = [("Avahi restarted under a stream", avahi_restarted), ("Avahi missing at launch", avahi_missing),
             ("PipeWire restarted under a stream", lambda host: pipewire_restarted(host, desktops)),
             ("PipeWire missing at launch", lambda host: pipewire_missing(host, desktops)),
             ("the keyring restarted under a stream", keyring_restarted),
             ("the keyring missing at launch", keyring_missing)]
    # FAULT_ONLY picks the cases whose names hold it.
    cases = [(what, case) for what, case in cases if os.environ.get("FAULT_ONLY", "") in what]
    for what, case in cases:
        for host in (computer, display):
            case(host)
            desktops.check(f"{what} on the {host.name}")
    say(f"{len(cases) * 2} service faults, each on either computer: the stream went on, the apps used it again")
