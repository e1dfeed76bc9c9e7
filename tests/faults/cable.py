"""The cable is pulled out of either computer many times over, at a random moment of a stream, and plugged back: each
pull ends the session and takes the added display away, and each plug brings the stream back by itself."""

import os
import random
import time

from desktop import added_box, added_display
from faults import Desktops, Trend, say
from lab import computer, display, scenario, until

PULLS = int(os.environ.get("FAULT_PULLS", 50))
# How long a stream runs before the pull, at most, and how long the cable stays out.
STREAMING, OUT = 3.0, 1.0


@scenario
def cable():
    chance = random.Random(os.environ.get("FAULT_SEED", "cable"))
    desktops = Desktops()
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    sender.await_log("session streaming to display over thunderbolt0")
    trends = {computer: Trend("computer"), display: Trend("display")}

    for pull in range(1, PULLS + 1):
        seen = len(sender.log()), len(receiver.log())
        time.sleep(chance.uniform(0, STREAMING))
        # Either end of the cable; the other one loses its carrier as well.
        end = (computer, display)[pull % 2]
        end.set_link("thunderbolt0", up=False)
        sender.await_log("session ended: Thunderbolt disconnected", seen[0])
        receiver.await_log("Session ended", seen[1])
        until(lambda: added_box() is None, "the added display to go")
        time.sleep(chance.uniform(0, OUT))
        end.set_link("thunderbolt0", up=True)
        sender.await_log("session streaming to display over thunderbolt0", seen[0])
        added_display()
        trends[computer].add(pull, sender)
        trends[display].add(pull, receiver)
        if pull % 10 == 0:
            say(f"pull {pull} of {PULLS}")

    say(f"{PULLS} cable pulls, each one streaming again after the plug")
    for trend in trends.values():
        trend.report()
    assert sender.stop() == 0
    assert receiver.stop() == 0
    desktops.check(f"{PULLS} cable pulls")
