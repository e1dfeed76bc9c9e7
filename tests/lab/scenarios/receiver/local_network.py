"""A routing rule that refuses the group of multicast DNS keeps the display off the local network: its setup window
opens by itself with the local network missing, and closes by itself once the rule is gone."""

import time

from lab import display, scenario, until
from popover import window_box

MULTICAST_DNS = "224.0.0.251"


@scenario
def local_network():
    display.run("ip", "route", "add", "prohibit", MULTICAST_DNS)
    display.set_defaults(cableOnly=False, language="english")
    receiver = display.start_app("receiver")
    receiver.await_log("Setup: localNetwork missing; the window opens")
    box = until(lambda: window_box("Setup", display), "the setup window")
    time.sleep(1)
    display.screenshot("local-network-refused", box)

    display.run("ip", "route", "del", "prohibit", MULTICAST_DNS)
    receiver.await_log("Setup: all done; the window closes")
    until(lambda: not window_box("Setup", display), "the setup window to close")
    assert receiver.stop() == 0
