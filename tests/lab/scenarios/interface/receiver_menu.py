"""The display's status item opens its menu, in English and in Korean; the menu opens the settings window, whose
switches write the settings, also when it was left open on another desktop, and the setup checklist, and its last item
quits the receiver."""

import time

from lab import display, scenario, until
from popover import MENU_CORNER, keys, open_menu, window_box


def start_receiver(language):
    display.set_defaults(cableOnly=False, language=language)
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    open_menu()
    display.screenshot(f"{language}-receiver-menu", MENU_CORNER)
    return receiver


def settings_window():
    """The box of the open settings window, or none."""
    return window_box("Settings|설정", display)


@scenario
def receiver_menu():
    for language in ("english", "korean"):
        receiver = start_receiver(language)
        # From the foot up: Quit, Acknowledgements and Settings; the version between them cannot be chosen.
        keys("Up", "Up", "Up", "Return", host=display)
        box = until(settings_window, "the settings window")
        time.sleep(1)
        display.screenshot(f"{language}-receiver-settings", box)
        # "Open at login" follows the role picker; the launch agent is there at once.
        keys("Tab", host=display)
        time.sleep(0.3)
        keys("Tab", "space", host=display)
        agent = display.home / ".config/systemd/user"
        until(lambda: agent.exists() and any(agent.iterdir()), "the launch agent written from the window")
        keys("space", host=display)
        until(lambda: not any(agent.iterdir()), "the launch agent removed from the window")
        display.screenshot(f"{language}-receiver-settings-done", box)

        # Left open on another desktop, the window comes to the one that the user is on when it is asked for again.
        display.run("xdotool", "set_desktop", 1 - int(display.run("xdotool", "get_desktop")))
        until(lambda: not settings_window(), "the settings window out of sight")
        open_menu()
        keys("Up", "Up", "Up", "Return", host=display)
        until(settings_window, "the settings window on this desktop")

        # Above Settings is the setup checklist, which is done here but for the optional items.
        open_menu()
        keys("Up", "Up", "Up", "Up", "Return", host=display)
        box = until(lambda: window_box("Setup|설정 준비", display), "the setup window")
        time.sleep(1)
        display.screenshot(f"{language}-receiver-setup", box)

        open_menu()
        # Up from nothing chosen reaches the last item.
        keys("Up", "Return", host=display)
        until(lambda: not receiver.running(), "the receiver to quit from its menu")
        assert receiver.wait() == 0
