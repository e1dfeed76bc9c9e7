"""A mirroring computer whose lid closes extends instead, since the display is then its only screen, and mirrors again
when the lid opens. Plugging the display's cable into a computer with its lid closed wakes the computer's display,
and the stream comes back."""

import re

from desktop import added_display, start_stream
from lab import computer, scenario, until
from logind import set_lid


def streams(sender, count, role):
    """Waits for that many streams, the last of them in the role ("extend" or "mirror-mac")."""
    until(lambda: sender.log().count("session streaming to display over thunderbolt0") == count, f"stream {count}")
    roles = re.findall(r"^\[sender\] tile path over .* (extend|mirror-mac) \d+x\d+$", sender.log(), re.M)
    assert len(roles) == count and roles[-1] == role, roles


@scenario
def lid():
    computer.set_defaults(displayRole="mirror")
    set_lid(False)
    _, sender, _ = start_stream(mirrored=True)
    streams(sender, 1, "mirror-mac")

    set_lid(True)
    sender.await_log("lid closed")
    sender.await_log("session ended: Lid closed: the iMac shows the whole desktop")
    streams(sender, 2, "extend")
    added_display()

    set_lid(False)
    sender.await_log("lid opened")
    sender.await_log("session ended: Lid opened: mirroring again")
    streams(sender, 3, "mirror-mac")

    computer.set_link("thunderbolt0", up=False)
    sender.await_log("session ended: Thunderbolt disconnected")
    set_lid(True)
    sender.await_log("lid closed")
    computer.set_link("thunderbolt0", up=True)
    sender.await_log("cable plugged in; lid closed, screens asleep false, session false")
    sender.await_log("asked the desktop to wake its screens: ")
    # The desktop tells nothing of the system's capabilities.
    sender.await_log(r"cable wake: nudge 1 of 5 \(full wake, capabilities unreadable\)")
    streams(sender, 4, "extend")
    added_display()
    assert sender.stop() == 0
