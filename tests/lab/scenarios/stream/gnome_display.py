# LAB_GNOME=display
"""On GNOME's Wayland the display shows the computer's added display full screen on its panel, holds the pointer and
sends the hand's motion, keys, clicks and both kinds of scrolling to the computer, and keeps the shell's own shortcuts
from acting on the display while it holds them."""

import time

from desktop import ALIKE, open_windows, park_pointer, start_stream, windows_shown
from lab import computer, display, psnr, scenario, until
from reader import EventReader
from shell_input import LEFT_ALT, LEFT_SUPER, RETURN, TAB, RemoteInput

# Long beyond the round trip of a shortcut that the shell would have taken.
QUIET = 2
# The page's window lies below this row, and below the clock, whose hands may move between two screenshots, and the
# tray's stand-in window, which GNOME may keep above the stream until it is clicked.
PAGE_TOP = 330
WHEEL_UP, WHEEL_DOWN = 4, 5


def pointer():
    x, y = (int(value.split(":")[1]) for value in computer.run("xdotool", "getmouselocation").split()[:2])
    return x, y


def page_alike(box):
    left, top, right, bottom = box
    shown = display.screenshot(box=(0, PAGE_TOP, right - left, bottom - top))
    return psnr(computer.screenshot(box=(left, top + PAGE_TOP, right, bottom)), shown) >= ALIKE


def overview_shown():
    answer = display.run("gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell",
                         "--method", "org.freedesktop.DBus.Properties.Get", "org.gnome.Shell", "OverviewActive")
    return "true" in answer


@scenario
def gnome_display():
    assert display.gnome and not computer.gnome
    hands = RemoteInput(display)
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    _, sender, box = start_stream(receiver=receiver)

    # The shell gives a window that came by itself no keyboard until the user clicks on it; then it asks before it
    # lets the window have its shortcuts.
    hands.move(5, 5)
    hands.click()
    time.sleep(QUIET)
    display.screenshot("shortcuts asked")
    hands.key(RETURN)
    hands.click()

    # The stream fills the shell's only monitor, picture for picture.
    assert list(display.monitors().values()) == [(0, 0, 1920, 1080)]
    open_windows(box[0], box[1])
    park_pointer()
    windows_shown(box)
    until(lambda: page_alike(box), "the page on the display")

    reader = EventReader(computer, box[0] + 200, box[1] + 200)
    computer.run("xdotool", "mousemove", box[0] + 400, box[1] + 350)
    start = pointer()
    hands.move(100, 50)
    hands.move(100, 50)
    until(lambda: pointer() == (start[0] + 200, start[1] + 100), f"the held pointer's motion, not {pointer()}")

    hands.click()
    hands.type("hello there")
    until(lambda: reader.text() == "hello there", f"the typing in the window, not {reader.text()!r}")
    assert 1 in reader.presses()

    hands.notch(1)
    until(lambda: WHEEL_DOWN in reader.presses(), "the wheel turned down")
    hands.notch(-1)
    until(lambda: reader.presses().count(WHEEL_UP) == 1, "the wheel turned up")
    # A trackpad's pixels add up to the computer's notches.
    for _ in range(4):
        hands.scroll(0, -40)
    until(lambda: reader.presses().count(WHEEL_UP) >= 3, f"the trackpad's scrolling, not {reader.presses()}")
    # Super and Alt+Tab belong to the computer while the stream holds them; there the latter brings another window up.
    hands.key(LEFT_SUPER)
    hands.key(LEFT_ALT, TAB)
    time.sleep(QUIET)
    assert not overview_shown()
    assert receiver.running()
    display.screenshot("gnome display")
    assert sender.stop() == 0
