# LAB_GNOME=computer
"""While the pointer is on a GNOME computer's added monitor, the display shows it from the cast's metadata: in the shape
that the window under it sets, with its hot spot where the computer has the pointer, and it follows the display's
mouse. The window is our own Wayland one, whose cursor is a square of a colour that no theme draws."""

import re

import numpy

from desktop import start_stream
from lab import BUILD, computer, display, scenario, until

# Our window's cursor (WaylandPointer): a square of this colour and size, its hot spot in the middle.
COLOUR = (255, 0, 255)
SIZE = 24
# What the encoder may make of the square's edge, in pixels.
EDGE = 2
# A step of the display's mouse, in its pixels.
STEP = (40, 25)


def pointer(reader):
    """Where the window last saw the pointer, in its own pixels, which are the added monitor's."""
    found = re.findall(r"^(?:enter|motion) (\d+) (\d+)$", reader.log(), re.M)
    return tuple(map(int, found[-1])) if found else None


def square():
    """The box (left, top, right, bottom) of our cursor's colour on the display's screen, or none."""
    pixels = numpy.asarray(display.screenshot(), numpy.int16)
    near = numpy.all(numpy.abs(pixels - COLOUR) <= 24, axis=2)
    rows, columns = numpy.nonzero(near)
    if len(rows) < (SIZE - 2 * EDGE) ** 2:
        return None
    return columns.min(), rows.min(), columns.max() + 1, rows.max() + 1


def shown_at(reader):
    """Whether the display shows our cursor, whole, centred where the window has the pointer."""
    at, box = pointer(reader), square()
    if not at or not box:
        return False
    left, top, right, bottom = box
    centred = abs((left + right) / 2 - at[0]) <= EDGE and abs((top + bottom) / 2 - at[1]) <= EDGE
    return centred and abs(right - left - SIZE) <= EDGE and abs(bottom - top - SIZE) <= EDGE


@scenario
def gnome_cursor():
    computer.set_defaults(forwardMicrophone=False)
    _, sender, box = start_stream()
    reader = computer.start(BUILD / "bin/wayland_probe", "listen", box[0], box[1], 600)
    reader.await_log("^shown$")

    # The display's held pointer goes on from wherever the computer has it; a step brings it into our window.
    display.run("xdotool", "mousemove_relative", "--", *STEP)
    until(lambda: pointer(reader), "the pointer in the window")
    until(lambda: shown_at(reader), f"our cursor where the window has the pointer, {pointer(reader)}, not {square()}")

    before = pointer(reader)
    for _ in range(3):
        display.run("xdotool", "mousemove_relative", "--", *STEP)
    until(lambda: pointer(reader) != before and shown_at(reader),
          f"our cursor to follow the mouse to {pointer(reader)}, not {square()}")
    display.screenshot("cursor")
    assert sender.stop() == 0
