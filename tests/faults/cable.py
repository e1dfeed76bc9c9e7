"""The cable is pulled out of either computer many times over, at a random moment of a stream, and plugged back: each
pull ends the session and takes the added display away, and each plug brings the stream back by itself."""

import os
import random
import time

from desktop import added_box, added_display
from desktops import Desktops
from faults import STREAMING, start_stream
from figures import Trends
from lab import computer, display, scenario, until

PULLS = int(os.environ.get("FAULT_PULLS", 50))
# How long a stream runs before the pull, at most, and how long the cable stays out.
STREAM, OUT = 3.0, 1.0


@scenario
def cable():
    chance = random.Random(os.environ.get("FAULT_SEED", "cable"))
    desktops = Desktops()
    sender, receiver = start_stream()
    trends = Trends(sender, receiver, "cable pull", PULLS)

    for pull in range(1, PULLS + 1):
        seen = len(sender.log()), len(receiver.log())
        time.sleep(chance.uniform(0, STREAM))
        # Either end of the cable; the other one loses its carrier as well.
        end = (computer, display)[pull % 2]
        end.set_link("thunderbolt0", up=False)
        sender.await_log("session ended: Thunderbolt disconnected", seen[0])
        receiver.await_log("Session ended", seen[1])
        until(lambda: added_box() is None, "the added display to go")
        time.sleep(chance.uniform(0, OUT))
        end.set_link("thunderbolt0", up=True)
        sender.await_log(STREAMING, seen[0])
        added_display()
        trends.add(pull)

    trends.report()
    assert sender.stop() == 0
    assert receiver.stop() == 0
    desktops.check(f"{PULLS} cable pulls")
