"""The computer's desktop as a person uses it: real windows on the added display, and whether the display shows it."""

import re
from collections import namedtuple

import numpy

from lab import SHELL, computer, display, psnr, until

# The name under which the sender adds its display to an X11 computer's desktop.
ADDED = "Tavrin: display"
# A GNOME host's own monitor, by its connector; the shell names a virtual monitor that it adds by one of its own.
GNOME_PANEL = "Meta-0"
# What a person takes for the same picture. Lossy tiles of a settled page reach far above it.
ALIKE = 40

PAGE = """Lumivar turns one computer into a wired display of another.

The computer adds a display to its desktop and sends what that display shows,
as compressed tiles, over the cable. The display shows the stream on its panel,
and sends the keyboard, the pointer and the scroll wheel back.

    1. Start the display role on the computer that has the panel.
    2. Start the computer role on the other one, and connect.
    3. Drag a window across, and work.

The quick brown fox jumps over the lazy dog. 0123456789 ()[]{}<>/\\|!?@#$%^&*

"""

# Where a single window goes on the added display, and the box around it, frame and all, that is compared.
WINDOW = (300, 250, 700, 300)
AROUND = (250, 200, 1100, 650)


def added_box(host=computer):
    """The box of the added display on the host's desktop, or none."""
    if host.gnome:
        others = [box for name, box in host.monitors().items() if name != GNOME_PANEL]
        return others[0] if others else None
    return host.monitors().get(ADDED)


def main_monitor(host=computer):
    """The name of the host's main monitor, as monitors() names them: its RandR monitor's primary one on X11, the
    connector of its primary logical monitor on GNOME."""
    if host.gnome:
        return host.run("/usr/bin/python3", SHELL, "primary").strip()
    primary = re.search(r"^\s*\d+: \+?\*(.+?) \d+/", host.run("xrandr", "--listmonitors"), re.M)
    return primary[1] if primary else None


def added_display(host=computer):
    """The box of the added display on the host's desktop, once there is one."""
    return until(lambda: added_box(host), "the added display")


Stream = namedtuple("Stream", "receiver sender box")


def start_stream(*options, over="thunderbolt0", receiver=None, mirrored=False):
    """Starts the display's app, unless `receiver` runs already, and once it waits for a sender the computer's, which
    connects to the first display that it finds. Waits until the stream runs over that interface and, unless the
    computer mirrors, until the added display is on its desktop. Answers both apps and the added display's box."""
    if receiver is None:
        receiver = display.start_app("receiver")
        receiver.await_log("Waiting for a sender")
    sender = computer.start_app("sender", "--connect", "*", "--log-stats", *options)
    sender.await_log(f"session streaming to display over {over}")
    return Stream(receiver, sender, None if mirrored else added_display())


def open_windows(left, top, host=computer):
    """A clock, a logo and a page of text, placed from that corner of the desktop. Answers the text window."""
    page = host.home / "page.txt"
    page.write_text(PAGE * 3)
    host.start("xclock", "-geometry", f"260x260+{left + 40}+{top + 40}", "-update", "1")
    host.start("xlogo", "-geometry", f"260x260+{left + 340}+{top + 40}")
    return host.start("xedit", "-geometry", f"1100x560+{left + 40}+{top + 380}", page)


def open_window(text):
    """A window of text on the added display, which the window manager keeps where it is put."""
    left, top, _, _ = added_display()
    x, y, width, height = WINDOW
    return computer.start("xmessage", "-geometry", f"{width}x{height}+{left + x}+{top + y}", text)


def shows_the_window(at_least=30):
    """Whether the display shows the window of `open_window`, drawn on the computer, to within `at_least` dB."""
    box = added_box()
    if not box:
        return False
    x0, y0, x1, y1 = AROUND
    ours = computer.screenshot(box=(box[0] + x0, box[1] + y0, box[0] + x1, box[1] + y1))
    # A black desktop on both sides would match as well.
    drawn = numpy.asarray(ours.convert("L")).mean() > 100
    return drawn and psnr(ours, display.screenshot(box=AROUND)) >= at_least


def park_pointer(host=computer):
    """On the computer's own screen, where the display draws no pointer."""
    host.run("xdotool", "mousemove", "5", "5")


def likeness(box):
    """How alike, in dB, the computer's picture in the box and the display's whole screen are."""
    return psnr(computer.screenshot(box=box), display.screenshot())


def await_likeness(box, what):
    """Waits until the display shows the box of the computer's desktop; answers the likeness."""
    best = []

    def alike():
        best.append(likeness(box))
        return best[-1] >= ALIKE

    try:
        until(alike, what)
    except AssertionError:
        raise AssertionError(f"{what}: the display reached only {max(best):.1f} dB") from None
    return best[-1]


def windows_shown(box):
    """The windows have been drawn inside the box, down to the smoothed edges of the text."""
    until(lambda: len(computer.screenshot(box=box).getcolors(1 << 24)) > 50, "the windows to be drawn")
