# LAB_GNOME=display
"""On GNOME's Wayland the display shows the computer's added display full screen on its panel, holds the pointer and
sends the hand's motion, keys, clicks and both kinds of scrolling to the computer, and keeps the shell's own shortcuts
from acting on the display while it holds them. Control and an arrow give the shell its pointer, keys and shortcuts
back, and the shell's switcher leads back to the stream. The small window that stands in for a tray that goes away
meanwhile neither covers the picture nor takes the keyboard, and comes when the stream is left or has ended."""

import time
from pathlib import Path

import numpy

from desktop import ALIKE, open_windows, park_pointer, start_stream, windows_shown
from lab import computer, display, psnr, scenario, until
from reader import EventReader
from shell_input import GRAVE, LEFT_ALT, LEFT_CONTROL, LEFT_SUPER, RETURN, RIGHT_ARROW, TAB, RemoteInput

WATCHER = Path(__file__).resolve().parents[2] / "status_watcher.py"
# Long beyond the round trip of a shortcut that the shell would have taken, or of a dialog that it would show.
QUIET = 2
# Longer than the app takes to look for the tray again.
NEXT_LOOK = 3
# The page's window lies below this row, and below the clock, whose hands may move between two screenshots.
PAGE_TOP = 330
# Where the shell puts the tray's stand-in window, over the stream or beside it; the computer's clock lies there too.
CORNER = (0, 0, 400, PAGE_TOP)
# The middle of the shell's dialog that asks whether the app may have the shortcuts, and the grey that fills it.
QUESTION = (740, 450, 1180, 560)
QUESTION_GREY = (48, 48, 48)
WHEEL_UP, WHEEL_DOWN = 4, 5
HOLDS_POINTER = "the desktop holds the pointer in the window"


def pointer():
    x, y = (int(value.split(":")[1]) for value in computer.run("xdotool", "getmouselocation").split()[:2])
    return x, y


def page_alike(box):
    left, top, right, bottom = box
    shown = display.screenshot(box=(0, PAGE_TOP, right - left, bottom - top))
    return psnr(computer.screenshot(box=(left, top + PAGE_TOP, right, bottom)), shown) >= ALIKE


def corner_alike(box):
    """Some tries find the clock's hands moved between the two screenshots."""
    left, top, right, bottom = CORNER
    shown = computer.screenshot(box=(box[0] + left, box[1] + top, box[0] + right, box[1] + bottom))
    return psnr(shown, display.screenshot(box=CORNER)) >= ALIKE


def stand_in_shown(bare):
    """The corner differs from the display's bare desktop there."""
    return psnr(display.screenshot(box=CORNER), bare) < ALIKE


def shell_asks():
    shown = numpy.asarray(display.screenshot(box=QUESTION))
    return numpy.mean(numpy.all(shown == QUESTION_GREY, axis=-1)) > 0.5


def overview_shown():
    answer = display.run("gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell",
                         "--method", "org.freedesktop.DBus.Properties.Get", "org.gnome.Shell", "OverviewActive")
    return "true" in answer


@scenario
def gnome_display():
    assert display.gnome and not computer.gnome
    hands = RemoteInput(display)
    # A panel's tray holds the app's icon, until it goes during the stream.
    tray = display.start("/usr/bin/python3", WATCHER)
    tray.await_log("^watching$")
    bare = display.screenshot(box=CORNER)
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    tray.await_log("^item ")
    _, sender, box = start_stream(receiver=receiver)

    # The stream takes the keyboard as it opens, before any click. Once the shell's mouse has come, with its first
    # motion, the stream asks to hold the pointer and the shortcuts, and the shell asks the user before it lets it.
    hands.move(5, 5)
    until(shell_asks, "the shell's question")
    display.screenshot("shortcuts asked")
    asked = len(receiver.log())
    hands.key(RETURN)
    receiver.await_log("the desktop hands its shortcuts to the window", since=asked)
    # The shell locks the pointer once it lies over the window again.
    hands.move(5, 5)
    receiver.await_log(HOLDS_POINTER, since=asked)

    # The stream fills the shell's only monitor, picture for picture, with nothing of ours above it.
    assert list(display.monitors().values()) == [(0, 0, 1920, 1080)]
    open_windows(box[0], box[1])
    park_pointer()
    windows_shown(box)
    until(lambda: page_alike(box), "the page on the display")
    # A window that comes during the stream would be put above it, and given the keyboard.
    tray.stop()
    time.sleep(NEXT_LOOK)
    until(lambda: corner_alike(box), "the picture in the corner, not the tray's stand-in")

    reader = EventReader(computer, box[0] + 200, box[1] + 200)
    computer.run("xdotool", "mousemove", box[0] + 400, box[1] + 350)
    start = pointer()
    hands.move(100, 50)
    hands.move(100, 50)
    until(lambda: pointer() == (start[0] + 200, start[1] + 100), lambda: f"the held pointer's motion, not {pointer()}")

    hands.click()
    hands.type("hello there")
    until(lambda: reader.text() == "hello there", lambda: f"the typing in the window, not {reader.text()!r}")
    assert 1 in reader.presses()

    hands.notch(1)
    until(lambda: WHEEL_DOWN in reader.presses(), "the wheel turned down")
    hands.notch(-1)
    until(lambda: reader.presses().count(WHEEL_UP) == 1, "the wheel turned up")
    # A trackpad's pixels add up to the computer's notches.
    for _ in range(4):
        hands.scroll(0, -40)
    until(lambda: reader.presses().count(WHEEL_UP) >= 3, lambda: f"the trackpad's scrolling, not {reader.presses()}")
    # Super and Alt+Tab belong to the computer while the stream holds them; there the latter brings another window up.
    hands.key(LEFT_SUPER)
    hands.key(LEFT_ALT, TAB)
    time.sleep(QUIET)
    assert not overview_shown()
    assert receiver.running()
    display.screenshot("gnome display")

    # A reader of its own under the pointer, above the window that Alt+Tab brought up, takes the keys with a click.
    reader = EventReader(computer, box[0] + 200, box[1] + 200)
    hands.click()
    hands.type("a")
    until(lambda: reader.text() == "a", lambda: f"the typing in the new window, not {reader.text()!r}")
    # Control and an arrow, which the display names as the way out, lead to the display's own desktop: the stream's
    # window goes aside, and the shell has its pointer, its keys and its shortcuts back.
    typed, held = reader.text(), pointer()
    hands.key(LEFT_CONTROL, RIGHT_ARROW)
    until(lambda: not page_alike(box), "the display's own desktop")
    hands.move(100, 50)
    hands.type("zz")
    time.sleep(QUIET)
    assert pointer() == held and reader.text() == typed, (pointer(), held, reader.text())
    hands.key(LEFT_SUPER)
    until(overview_shown, "the shell's overview, from its own shortcut")
    display.screenshot("left the stream")
    hands.key(LEFT_SUPER)
    until(lambda: not overview_shown(), "the overview closed")
    # There the tray's stand-in leads to the menu, which the stream no longer covers.
    until(lambda: stand_in_shown(bare), "the tray's stand-in on the display's own desktop")
    display.screenshot("own desktop")
    # The shell's own switcher between an app's windows leads back to the stream, which holds the pointer again.
    hands.key(LEFT_ALT, GRAVE)
    until(lambda: page_alike(box), "the stream again")
    until(lambda: corner_alike(box), "the picture in the corner again, not the tray's stand-in")
    hands.move(5, 5)
    until(lambda: pointer() != held, "the held pointer again")
    assert sender.stop() == 0
    until(lambda: stand_in_shown(bare), "the tray's stand-in after the stream")
