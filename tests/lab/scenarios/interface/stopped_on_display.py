"""While a stream fills a desktop of its own, Control and an arrow take the display's keyboard and mouse back to its
own desktop, where its menu stops the stream; the desktop's own switch leads back to the stream, and the pointer goes
to the computer again."""

import time

from desktop import added_box, start_stream
from lab import computer, display, scenario, until
from popover import MENU_CORNER, keys, open_menu


def desktop():
    return int(display.run("xdotool", "get_desktop"))


def pointer():
    return computer.run("xdotool", "getmouselocation")


def moves_computer_pointer():
    """Whether a move of the display's mouse moves the computer's pointer."""
    before = pointer()
    display.run("xdotool", "mousemove_relative", "--", "40", "20")
    time.sleep(1)
    return pointer() != before


@scenario
def stopped_on_display():
    # This lab installs no microphone driver, for which the popover would open by itself and take the keyboard.
    computer.set_defaults(forwardMicrophone=False)
    receiver, sender, box = start_stream()
    computer.run("xdotool", "mousemove", box[0] + 400, box[1] + 400)
    stream = desktop()

    display.run("xdotool", "key", "ctrl+Right")
    until(lambda: desktop() != stream, "the display's own desktop")
    sender.await_log("the iMac shows its own desktop")
    assert not moves_computer_pointer(), "the display's own desktop keeps its pointer"

    # As a pager or the desktop's own shortcut does.
    display.run("xdotool", "set_desktop", stream)
    until(moves_computer_pointer, "the display's pointer on the computer again")

    display.run("xdotool", "key", "ctrl+Right")
    until(lambda: desktop() != stream, "the display's own desktop again")
    open_menu()
    display.screenshot("menu-while-streaming", MENU_CORNER)
    # The first item that can be chosen, under the lines that tell the state.
    keys("Down", "Return", host=display)
    sender.await_log("session ended: Stopped on display")
    receiver.await_log("Session ended: Stopped on display")
    until(lambda: not added_box(), "the added display to go")
    assert sender.stop() == 0
    assert receiver.stop() == 0

