"""The display's status item opens its menu, in English and in Korean, and the menu's last item quits the receiver."""

import time

from lab import display, scenario, until
from popover import click, keys, tray_icon

# Where the menu opens, below the status item at the top right of the screen.
MENU_CORNER = (1420, 0, 1920, 400)


def open_menu(language):
    display.set_defaults(cableOnly=False, language=language)
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    closed = display.screenshot(box=MENU_CORNER)

    def opened():
        click(*tray_icon(display), host=display)
        time.sleep(1)
        return display.screenshot(box=MENU_CORNER) != closed

    until(opened, "the menu at a click on the status item")
    display.screenshot(f"{language}-receiver-menu", MENU_CORNER)
    return receiver


@scenario
def receiver_menu():
    for language in ("english", "korean"):
        receiver = open_menu(language)
        # Up from nothing chosen reaches the last item.
        keys("Up", "Return", host=display)
        until(lambda: not receiver.running(), "the receiver to quit from its menu")
        assert receiver.wait() == 0
