"""Either app is killed outright at a random moment: while the computer connects, while the display shows a pairing
code, while a stream runs, or while the computer stops. The other app recovers by itself, a restarted app streams
again, and once both have quit nothing of theirs is left on either desktop."""

import os
import random
import signal
import time

from desktop import added_box, added_display
from digits import code_on
from desktops import Desktops, held
from faults import empty_keyring, listening, say
from lab import computer, display, scenario, until
from peer import advertised

ROUNDS = int(os.environ.get("FAULT_ROUNDS", 3))
STREAMING = "session streaming to display over "
# The longest that connecting takes here, so that a kill within it finds each of its steps now and then.
CONNECTING = 1.5
# How long a stream runs before the kill, at most, and how long a quit takes, at most.
STREAM, QUITTING = 3.0, 0.4


class Case:
    def __init__(self, victim, moment, chance):
        self.victim, self.moment, self.chance = victim, moment, chance
        self.pairing = moment == "pairing"
        self.link = "eth1" if self.pairing else "thunderbolt0"
        self.code = computer.home / "code"

    def start_sender(self):
        options = ("--pair-code-file", self.code) if self.pairing else ()
        return computer.start_app("sender", "--connect", "*", "--log-stats", *options)

    def start_receiver(self):
        receiver = display.start_app("receiver")
        receiver.await_log("Waiting for a sender")
        # The computer may still see the port of an app that has gone.
        until(lambda: advertised().get(self.link, (0,))[0] in listening(display), f"the receiver on {self.link}")
        return receiver

    def pair(self):
        """Types the code that the display shows, as the person at the computer would."""
        self.code.write_text(until(lambda: code_on(display), "the code on the display"))

    def streams(self, sender, since=0):
        if self.pairing:
            self.pair()
        sender.await_log(STREAMING + self.link, since)
        added_display()

    def play(self):
        receiver = self.start_receiver()
        sender = self.start_sender()
        apps = {"computer": sender, "display": receiver}
        if self.moment == "connect":
            time.sleep(self.chance.uniform(0, CONNECTING))
        elif self.pairing:
            until(lambda: code_on(display), "the code on the display")
        elif self.moment == "streaming":
            sender.await_log(STREAMING + self.link)
            time.sleep(self.chance.uniform(0, STREAM))
            # A person holds a key and a button on the display, and lets go only after the kill.
            display.run("xdotool", "keydown", "shift", "mousedown", "1")
            until(lambda: held(computer) != {"keys": [], "pointer": 0}, "the held key on the computer")
        elif self.moment == "stop":
            sender.await_log(STREAMING + self.link)
            sender.send(signal.SIGTERM)
            time.sleep(self.chance.uniform(0, QUITTING))
        seen = len(sender.log())
        apps[self.victim].stop(signal.SIGKILL)
        if self.moment == "streaming":
            display.run("xdotool", "keyup", "shift", "mouseup", "1")

        if self.victim == "computer":
            assert receiver.running(), "the display app runs on"
            if self.pairing:
                until(lambda: not code_on(display), "the code to leave the display")
            sender = self.start_sender()
            self.streams(sender)
        else:
            until(lambda: added_box() is None, "the added display to go")
            if self.moment == "stop":
                assert sender.wait() == 0, "the computer quits as it was told"
            receiver = self.start_receiver()
            # The computer connects by itself only to the display that it streamed to last, over the cable.
            if self.pairing:
                assert sender.stop() == 0
            if self.moment in ("stop", "pairing"):
                sender, seen = self.start_sender(), 0
            self.streams(sender, seen)
        assert sender.stop() == 0
        assert receiver.stop() == 0


@scenario
def killed():
    chance = random.Random(os.environ.get("FAULT_SEED", "killed"))
    desktops = Desktops()
    kills = 0
    for _ in range(ROUNDS):
        for moment in os.environ.get("FAULT_MOMENTS", "connect pairing streaming stop").split():
            for victim in ("computer", "display"):
                case = Case(victim, moment, chance)
                if case.pairing:
                    # Off the cable, with no key from an earlier pairing: the display asks for a code.
                    for host in (computer, display):
                        host.set_defaults(cableOnly=False)
                        empty_keyring(host)
                    computer.set_link("thunderbolt0", up=False)
                case.play()
                if case.pairing:
                    computer.set_link("thunderbolt0", up=True)
                    for host in (computer, display):
                        host.set_defaults(cableOnly=True)
                desktops.check(f"the {victim} app was killed during {moment}")
                kills += 1
    say(f"{kills} kills, each app at each moment {ROUNDS} times: the other recovered, the restarted app streamed")
