# LAB_GNOME=computer
"""A precise scroll from the display, as a touchpad makes it, reaches a window on a GNOME computer as smooth scrolling,
amount for amount and with no notches; the notches of a wheel arrive as notches. The lab's X11 display makes no
precise scroll, so a scripted receiver speaks for the display, and our own Wayland window on the added monitor writes
down what the compositor tells it."""

import re

from desktop import added_display
from lab import BUILD, computer, scenario, until
from scripted_receiver import ScriptedReceiver

IDENTITY = "5D3F0C1E-7A52-4E0B-9C61-2B8E4F7A9D10"
# Where on the picture the pointer stays, and so the pixel of the added monitor under it.
AT = (0.25, 0.5)
UNDER = (480, 540)
# The compositor passes a smooth scroll on through units of its own and Wayland's fixed point, a few hundredths of a
# pixel off (7.25 came as 7.27).
ROUNDING = 0.05


def scrolled(reader, since):
    """The scrolling that the window was told of after the first `since` lines, one line a word list each."""
    lines = reader.log().splitlines()[since:]
    return [line.split() for line in lines if line.split()[0] in {"source", "axis", "discrete"}]


@scenario
def gnome_scroll():
    computer.set_defaults(forwardMicrophone=False)
    receiver = ScriptedReceiver("display", IDENTITY)
    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    receiver.stream(IDENTITY)
    box = added_display()
    reader = computer.start(BUILD / "bin/wayland_probe", "listen", box[0], box[1], 600)
    reader.await_log("^shown$")
    receiver.input(kind="move", x=AT[0], y=AT[1])
    until(lambda: re.search(rf"^(enter|motion) {UNDER[0]} {UNDER[1]}$", reader.log(), re.M), "the pointer in the window")

    # Ours count up and left, Wayland's down and right.
    for dx, dy, told in ((0, -12.5, ("vertical", 12.5)), (0, 7.25, ("vertical", -7.25)), (-3.5, 0, ("horizontal", 3.5))):
        since = len(reader.log().splitlines())
        receiver.input(kind="scroll", x=AT[0], y=AT[1], dx=dx, dy=dy, precise=True)
        axes = until(lambda: [words for words in scrolled(reader, since) if words[0] == "axis"], f"the scroll {dy}")
        events = scrolled(reader, since)
        assert axes[0][1] == told[0] and abs(float(axes[0][2]) - told[1]) <= ROUNDING, events
        assert {words[1] for words in events if words[0] == "source"} == {"finger"}, events
        assert not [words for words in events if words[0] == "discrete"], events

    # The compositor tells each notch on its own.
    since = len(reader.log().splitlines())
    receiver.input(kind="scroll", x=AT[0], y=AT[1], dy=-2, precise=False)
    notches = lambda: sum(int(words[2]) for words in scrolled(reader, since) if words[:2] == ["discrete", "vertical"])
    until(lambda: notches() == 2, lambda: f"two notches down, not {notches()}")
    axes = [words for words in scrolled(reader, since) if words[0] == "axis"]
    assert axes == [["axis", "vertical", "10.00"]] * 2, scrolled(reader, since)

    assert sender.stop() == 0
    receiver.close()
