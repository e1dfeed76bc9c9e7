"""With default settings the display extends the computer's desktop, windows and pointer alike."""

import numpy

from desktop import await_likeness, open_windows, park_pointer, start_stream, windows_shown
from lab import computer, display, scenario, until


def pointer_drawn(x, y):
    """Something lights the display around a point of its black background."""
    return numpy.asarray(display.screenshot(box=(x - 8, y - 8, x + 24, y + 24))).max() > 64


@scenario
def extend():
    _, sender, box = start_stream()
    assert box == (1920, 0, 3840, 1080), box

    open_windows(box[0], box[1])
    park_pointer()
    windows_shown(box)
    await_likeness(box, "the page on the display")

    computer.run("xdotool", "mousemove", box[0] + 1700, box[1] + 150)
    until(lambda: pointer_drawn(1700, 150), "the pointer on the display")
    assert numpy.asarray(computer.screenshot(box=(box[0] + 1692, 142, box[0] + 1724, 174))).max() <= 64

    # Adding the display changes the desktop's layout, and that is no reason to start again.
    assert sender.log().count("session streaming to") == 1, sender.log()
