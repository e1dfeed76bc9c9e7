"""A person connects and disconnects the computer from its popover many times over, with both apps running all along:
each app's memory, threads and descriptors stay flat, and each disconnection takes the added display away."""

import os

from desktop import added_box, added_display
from desktops import Desktops
from faults import STREAMING, start_stream
from figures import Trends
from lab import scenario, until
from popover import click, footer_left, keys, open_popover, reopen_popover, tab

CYCLES = int(os.environ.get("FAULT_CYCLES", 200))


@scenario
def cycles():
    desktops = Desktops()
    sender, receiver = start_stream()
    trends = Trends(sender, receiver, "connect and disconnect cycle", CYCLES)

    for cycle in range(1, CYCLES + 1):
        seen = len(sender.log()), len(receiver.log())
        open_popover()
        click(*footer_left())
        sender.await_log("session ended: Stopped on computer", seen[0])
        receiver.await_log("Session ended", seen[1])
        until(lambda: added_box() is None, "the added display to go")
        # Figures are read at one point of each cycle, with no session, so that they can be compared.
        trends.add(cycle)

        # Back past the footer's Quit and Settings is the receiver's Connect, whatever stands before it: the setup
        # card's controls and the row's link picker come and go.
        reopen_popover()
        tab(3, backwards=True)
        keys("Return")
        sender.await_log(STREAMING, seen[0])
        added_display()

    trends.report()
    assert sender.stop() == 0
    assert receiver.stop() == 0
    desktops.check(f"{CYCLES} cycles")
