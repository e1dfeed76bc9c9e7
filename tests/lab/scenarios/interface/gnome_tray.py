# LAB_GNOME=computer
"""On GNOME's Wayland the app's windows are Wayland ones, and its status item is an icon for the StatusNotifierWatcher
where a panel or GNOME's AppIndicator extension registers one, and otherwise a small window that holds the same icon."""

import time
from pathlib import Path

import numpy

from lab import BUILD, computer, scenario, until

HOLDER = BUILD / "bin/tray_holder"
WATCHER = Path(__file__).resolve().parents[2] / "status_watcher.py"
GREEN = (0, 255, 0)
# The stand-in draws its icon at 32 by 32 pixels.
STAND_IN_ICON = 32 * 32
# Longer than the status item takes to look for a tray for the first time.
FIRST_LOOK = 3


def green_pixels():
    return numpy.count_nonzero(numpy.all(numpy.asarray(computer.screenshot()) == GREEN, axis=-1))


def start_holder():
    # Without an X display: a window that Qt tried to show through Xwayland would fail.
    holder = computer.start(HOLDER, DISPLAY="")
    holder.await_log("^tray holder: on wayland$")
    return holder


@scenario
def gnome_tray():
    assert green_pixels() == 0
    holder = start_holder()
    until(lambda: green_pixels() >= STAND_IN_ICON, "the window that stands in for the tray")
    assert "shows no tray, so a small window holds the icon" in holder.log()
    assert "QObject::connect" not in holder.log(), holder.log()
    holder.stop()
    until(lambda: green_pixels() == 0, "the window to go with its program")

    watcher = computer.start("/usr/bin/python3", WATCHER)
    watcher.await_log("^watching$")
    holder = start_holder()
    watcher.await_log(r"^item \S+ /StatusNotifierItem title 'Tray holder' icon 64x64 rgb\(0,255,0\)$")
    time.sleep(FIRST_LOOK)
    assert green_pixels() == 0, "a window stands in although the tray shows the icon"
    assert "shows no tray" not in holder.log()
    assert holder.running()
