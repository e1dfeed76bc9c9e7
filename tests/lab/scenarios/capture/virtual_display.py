"""The computer adds a display for the receiver, or mirrors its panel onto one, and takes it away after the session.
A window maximised on the added display fills the receiver's panel, sharp. When the display goes, its windows come to
the computer's own screen, whole, and one that was not maximised keeps its place and size there."""

import re
from pathlib import Path

from lab import LAB, computer, display, psnr, scenario, until
from peer import start_receiver

PANEL = (0, 0, 1920, 1080)


def receiver_name():
    lines = computer.run("avahi-browse", "--terminate", "--parsable", "_tavrin._tcp").splitlines()
    names = [line.split(";")[3] for line in lines if line.startswith("+") and ";thunderbolt0;" in line]
    return names[0] if names else None


def added_monitor():
    added = [box for name, box in computer.monitors().items() if name.startswith("Tavrin")]
    return added[0] if added else None


def window_box(window):
    """Where the window's own area lies on the desktop, without the frame around it."""
    facts = dict(re.findall(r"^\s*([A-Z][\w -]+):\s+(-?\d+)$", computer.run("xwininfo", "-id", window), re.M))
    x, y = int(facts["Absolute upper-left X"]), int(facts["Absolute upper-left Y"])
    return x, y, x + int(facts["Width"]), y + int(facts["Height"])


def desktop_as_it_was():
    return computer.monitors() == {"DUMMY0": PANEL} and "lumivar" not in computer.run("xrandr", "--verbose")


def shows(box, name):
    """Whether the receiver's panel shows that part of the computer's desktop."""
    return psnr(computer.screenshot(box=box), display.screenshot()) >= 40 and display.screenshot(name)


def maximise_on(box):
    page = LAB / "page.txt"
    page.write_text(Path(__file__).read_text() * 4)
    computer.start("xedit", "-geometry", f"700x500+{box[0] + 100}+100", page)
    window = until(lambda: computer.run("xdotool", "search", "--class", "Xedit", check=False).split(), "the window")[0]
    until(lambda: window_box(window)[0] >= box[0], "the window on the added display")
    # A double click on the title bar, as a person would.
    left, top, _, _ = window_box(window)
    computer.run("xdotool", "mousemove", left + 300, top - 8, "click", "--repeat", "2", "--delay", "100", "1")
    until(lambda: (framed := window_box(window))[0] == box[0] and framed[2:] == box[2:], "the window to fill it")
    return window


def open_logo_on(box):
    computer.start("xlogo", "-geometry", f"200x150+{box[0] + 400}+300")
    window = until(lambda: computer.run("xdotool", "search", "--class", "XLogo", check=False).split(), "the logo")[0]
    until(lambda: window_box(window)[0] >= box[0], "the logo on the added display")
    return window


def within(inner, outer):
    return outer[0] <= inner[0] and outer[1] <= inner[1] and inner[2] <= outer[2] and inner[3] <= outer[3]


@scenario
def virtual_display():
    assert desktop_as_it_was()
    start_receiver()
    name = until(receiver_name, "the receiver")

    sender = computer.start_app("sender", "--connect", name)
    box = until(added_monitor, "the added display")
    assert box == (1920, 0, 3840, 1080), box
    maximised = maximise_on(box)
    logo = open_logo_on(box)
    placed = window_box(logo)
    until(lambda: shows(box, "extended"), "the window on the receiver")
    sender.stop()
    until(desktop_as_it_was, "the display to go")
    until(lambda: window_box(logo) == (placed[0] - box[0], placed[1], placed[2] - box[0], placed[3]),
          "the logo in its place on the computer's screen")
    until(lambda: within(window_box(maximised), PANEL), "the maximised window on the computer's screen")

    computer.set_defaults(displayRole="mirror")
    sender = computer.start_app("sender", "--connect", name)
    until(lambda: added_monitor() == PANEL and computer.monitors()["DUMMY0"] == PANEL, "the panel to mirror")
    until(lambda: shows(PANEL, "mirrored"), "the panel on the receiver")
    sender.stop()
    until(desktop_as_it_was, "the mirroring to end")
