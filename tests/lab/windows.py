"""Windows on the computer's desktop as its window manager keeps them: where each is, frame and all, and its state."""

import re
from pathlib import Path

from lab import computer

TRAY_OWNED = Path(__file__).resolve().parent / "tray_owned.py"


def window_of(name):
    """The id of the first window of that title."""
    return int(computer.run("xdotool", "search", "--sync", "--onlyvisible", "--name", name).split()[0])


def frame(window):
    """The window's box (left, top, right, bottom), with the frame that the window manager puts around it."""
    listed = computer.run("xwininfo", "-id", window)
    facts = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", listed, re.M))
    x, y, width, height = (int(facts[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                                                       "Height"))
    extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)", computer.run("xprop", "-id", window, "_NET_FRAME_EXTENTS"))
    left, right, top, bottom = map(int, extents.groups()) if extents else (0, 0, 0, 0)
    return x - left, y - top, x + width + right, y + height + bottom


def states(window):
    """The window's `_NET_WM_STATE` atoms, without their prefix."""
    listed = computer.run("xprop", "-id", window, "_NET_WM_STATE")
    return set(re.findall(r"_NET_WM_STATE_(\w+)", listed))


def maximise(window):
    """As a person maximises a window with its title bar's button."""
    computer.run("wmctrl", "-i", "-r", hex(window), "-b", "add,maximized_vert,maximized_horz")


def work_area():
    """The box (left, top, right, bottom) of the main screen that the panels leave free."""
    x, y, width, height = map(int, re.search(r"= (\d+), (\d+), (\d+), (\d+)",
                                             computer.run("xprop", "-root", "_NET_WORKAREA")).groups())
    return x, y, x + width, y + height


def within(box, area):
    return area[0] <= box[0] and area[1] <= box[1] and box[2] <= area[2] and box[3] <= area[3]


def tray_owned():
    """Whether a panel's tray has taken XEmbed's selection, which the panels with a StatusNotifierItem host take too."""
    return computer.run("/usr/bin/python3", TRAY_OWNED, check=False).strip() == "yes"
