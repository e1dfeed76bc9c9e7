"""The computer's desktop as the display should show it: a window on the added display, and the test that the
display's screen shows that window as the computer has it."""

import numpy

from lab import computer, display, psnr

# Where the window goes on the added display, and the box around it, frame and all, that is compared.
WINDOW = (300, 250, 700, 300)
AROUND = (250, 200, 1100, 650)


def added_display():
    """The box of the display that the app added to the computer's desktop, or none."""
    added = [box for name, box in computer.monitors().items() if name != "DUMMY0"]
    return added[0] if len(added) == 1 else None


def open_window(text):
    """A window of text on the added display, which the window manager keeps where it is put."""
    left, top, _, _ = added_display()
    x, y, width, height = WINDOW
    return computer.start("xmessage", "-geometry", f"{width}x{height}+{left + x}+{top + y}", text)


def shows_the_window(at_least=30):
    """Whether the display shows the window, drawn on the computer, to within `at_least` dB."""
    box = added_display()
    if not box:
        return False
    x0, y0, x1, y1 = AROUND
    ours = computer.screenshot(box=(box[0] + x0, box[1] + y0, box[0] + x1, box[1] + y1))
    # A black desktop on both sides would match as well.
    drawn = numpy.asarray(ours.convert("L")).mean() > 100
    return drawn and psnr(ours, display.screenshot(box=AROUND)) >= at_least
