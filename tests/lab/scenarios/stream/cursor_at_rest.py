"""After the pointer has rested, its next move still shows on the display at once: one made by a program that warps
the pointer, and one that comes through the input device that the display's own mouse drives."""

import time

import numpy

from desktop import park_pointer, start_stream
from lab import computer, display, scenario, until

BACKGROUND = (47, 79, 111)
# Longer than the computer takes to count its pointer as resting.
REST = 1.5
# Where a program puts the pointer on the added display, in its pixels, which are the display's.
WARPED = (400, 300)
# A step of the display's mouse, in its pixels.
STEP = (60, 40)


def cursor():
    """The middle of what is drawn over the plain desktop on the display's screen, when it is no larger than a
    pointer, or none."""
    pixels = numpy.asarray(display.screenshot().convert("RGB"), numpy.int32)
    rows, columns = numpy.nonzero(numpy.abs(pixels - BACKGROUND).max(axis=2) > 40)
    if not len(rows) or numpy.ptp(rows) > 64 or numpy.ptp(columns) > 64:
        return None
    return (columns.min() + columns.max()) / 2, (rows.min() + rows.max()) / 2


def near(at, target, within=32):
    return at is not None and abs(at[0] - target[0]) <= within and abs(at[1] - target[1]) <= within


@scenario
def cursor_at_rest():
    computer.set_defaults(forwardMicrophone=False)
    computer.run("xsetroot", "-solid", "#{:02x}{:02x}{:02x}".format(*BACKGROUND))
    _, sender, box = start_stream()
    park_pointer()
    until(lambda: cursor() is None, "the plain desktop on the display")

    time.sleep(REST)
    computer.run("xdotool", "mousemove", box[0] + WARPED[0], box[1] + WARPED[1])
    until(lambda: near(cursor(), WARPED), f"the warped pointer at {WARPED}, not {cursor()}")

    time.sleep(REST)
    before = cursor()
    display.run("xdotool", "mousemove_relative", "--", *STEP)
    until(lambda: cursor() is not None and not near(cursor(), before, 8),
          f"the pointer to follow the display's mouse from {before}, not {cursor()}")
    display.screenshot("cursor")
    assert sender.stop() == 0
