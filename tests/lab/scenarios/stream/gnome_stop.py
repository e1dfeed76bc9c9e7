# LAB_GNOME=computer
"""GNOME shows in its top bar that the screen is shared, and the stop there is the user's Disconnect: the session
ends as when the app's own menu ends it, the added monitor goes, and the computer does not connect again by itself."""

import time

import numpy

from desktop import added_box, start_stream
from lab import computer, scenario, until
from shell_input import RemoteInput

# The shell's indicator of a shared screen is orange, in the top bar of its own monitor (205, 147, 9 in GNOME 43), where
# nothing else is.
TOP_BAR = (0, 0, 1920, 32)
# Beyond the first delay before the computer would connect by itself, after an end that was not the user's.
AWAY = 8


@scenario
def gnome_stop():
    computer.set_defaults(forwardMicrophone=False)
    receiver, sender, _ = start_stream()
    red, green, blue = numpy.moveaxis(numpy.asarray(computer.screenshot(box=TOP_BAR), numpy.int32), -1, 0)
    indicator = numpy.nonzero((red > 160) & (green > 80) & (green < red - 40) & (blue < 90))
    assert indicator[0].size, "no screen-sharing indicator in the top bar"

    hands = RemoteInput(computer)
    # From the top-left corner, where the pointer stops whatever it was told.
    hands.move(-10000, -10000)
    hands.move(int(indicator[1].mean()), int(indicator[0].mean()))
    seen = len(sender.log())
    hands.click()
    sender.await_log("the desktop's own control ended the screen capture", since=seen)
    sender.await_log("session ended: Stopped on ", since=seen)
    until(lambda: added_box() is None, "the added monitor to go")
    time.sleep(AWAY)
    assert added_box() is None, "the computer connected again by itself"
    assert sender.log().count("session streaming to display") == 1
    assert sender.stop() == 0
    assert receiver.stop() == 0
