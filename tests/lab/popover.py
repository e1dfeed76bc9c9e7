"""The computer's popover as a person uses it: opened at its status item, and worked with the pointer and the keyboard."""

import re
import time

from PIL import ImageChops

from digits import code_on
from lab import computer, display, until
from peer import advertised

# The heads-up display's corner of the display's screen.
HUD_CORNER = (1420, 0, 1920, 400)


def shows_hud():
    """Whether the display's corner holds the many colours of the heads-up display's text, not a plain desktop."""
    return len(display.screenshot(box=HUD_CORNER).getcolors(1 << 24)) > 200


def tray_icon(host=computer):
    """The middle of the status item in the host's tray."""
    tree = host.run("xwininfo", "-root", "-tree")
    found = re.search(r'"panel": \("panel" "trayer"\)\s+(\d+)x(\d+)\S+\s+\+(\d+)\+(\d+)', tree)
    width, height, x, y = map(int, found.groups())
    return x + width // 2, y + height // 2


def window_box(title, host=computer):
    """The box (left, top, right, bottom) of the first shown window whose title matches, or none."""
    found = host.run("xdotool", "search", "--onlyvisible", "--name", title, check=False).split()
    if not found:
        return None
    # Where the window itself is on the screen, without the frame that the window manager puts around it.
    listed = host.run("xwininfo", "-id", found[0])
    facts = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", listed, re.M))
    fields = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
    x, y, width, height = (int(facts[key]) for key in fields)
    return x, y, x + width, y + height


def popover():
    """The box of the open popover, or none. The app's other windows are tiny or have other titles."""
    box = window_box("^Tavrin$")
    return box if box and box[2] - box[0] > 100 else None


def click(x, y, host=computer):
    host.run("xdotool", "mousemove", x, y, "click", "1")


def keys(*names, host=computer):
    host.run("xdotool", "key", "--delay", "120", *names)


def tab(count, backwards=False):
    """Moves the focus that many controls on, one key at a time: keys that follow closely can skip a control while the
    popover draws the focus of the last one."""
    for _ in range(count):
        keys("shift+Tab" if backwards else "Tab")
        time.sleep(0.3)


def tab_showing_focus(count):
    """Moves the focus that many controls on from none, and checks that each control draws it: the popover differs from
    its unfocused look over more than the few rows of an underline, so no control takes the focus unseen."""
    unfocused = computer.screenshot(box=popover())

    def shown():
        changed = ImageChops.difference(unfocused, computer.screenshot(box=popover())).getbbox()
        return changed and changed[3] - changed[1] > 12

    for step in range(1, count + 1):
        tab(1)
        until(shown, f"a control to draw the focus after Tab {step}")


def type_text(text):
    computer.run("xdotool", "type", "--delay", "120", text)


def footer_left():
    """The first button of the footer: "Disconnect" or "Stop" while a session runs."""
    left, _, _, bottom = popover()
    return left + 40, bottom - 24


def keep(name):
    box = until(popover, "the popover")
    time.sleep(0.5)
    computer.screenshot(name, box)


# Where the display's menu opens, below its status item at the top right of the screen.
MENU_CORNER = (1120, 0, 1920, 420)


def open_menu():
    """Clicks the display's status item until its menu is open."""
    closed = display.screenshot(box=MENU_CORNER)

    def opened():
        click(*tray_icon(display), host=display)
        time.sleep(1)
        return display.screenshot(box=MENU_CORNER) != closed

    until(opened, "the menu at a click on the status item")


def open_popover():
    """Clicks the status item until the popover is open: the tray takes the item in a moment after the app starts."""

    def opened():
        if not popover():
            click(*tray_icon())
            time.sleep(1)
        return popover()

    until(opened, "the popover to open at a click on the status item")


def reopen_popover():
    """Closes the popover and opens it again, so that no control has the focus."""
    keys("Escape")
    until(lambda: not popover(), "the popover to close at Escape")
    open_popover()


def change_receiver_option(language):
    """From the settings page of a live session, the display's own setting for a display with no sender is turned to
    showing its desktop, and the display stores it."""
    assert display.defaults().get("onDisconnect", "sleepDisplay") == "sleepDisplay"
    reopen_popover()
    live = computer.screenshot(box=popover())
    keys("ctrl+comma")
    until(lambda: computer.screenshot(box=popover()) != live, "the settings page at its shortcut")
    # Backwards from the about card's link, past the language picker, the menu bar's switch and the display's "Open at
    # login", is its picker for a display with no sender, which the arrow key turns to its first item.
    keys(*["shift+Tab"] * 5, "Up")
    until(lambda: display.defaults().get("onDisconnect") == "showDesktop", "the display to store its new setting")
    keep(f"{language}-settings-live")
    keys("ctrl+bracketleft")


def use_by_hand(language):
    """A person opens the popover, connects off the cable, pairs by typing the code that the display shows, watches the
    live figures, shows the display's heads-up display from here, changes one of the display's own settings,
    disconnects, and runs the quality test. Each page is kept under the language's name."""
    for host in (computer, display):
        host.set_defaults(cableOnly=False, language=language)
    # This lab installs no microphone driver, for which the setup card would stand first in the popover and open it by
    # itself; the setup scenario has that.
    computer.set_defaults(forwardMicrophone=False)
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    until(lambda: "eth1" in advertised(), "the receiver on Ethernet")
    computer.set_link("thunderbolt0", up=False)
    sender = computer.start_app("sender", "--log-stats")

    open_popover()
    time.sleep(2)
    keep(f"{language}-receivers")

    # The link picker, Test, then Connect, in the receiver's row.
    tab(3)
    keys("Return")
    code = until(lambda: code_on(display), "the code on the display")
    keep(f"{language}-pairing")
    type_text(code[:3])
    keep(f"{language}-typing")
    type_text(code[3:])
    keys("Return")
    sender.await_log("admitted by display: paired with a code")
    sender.await_log("session streaming to display over eth1")
    open_popover()
    first = computer.screenshot(box=popover())
    until(lambda: computer.screenshot(box=popover()) != first, "the live figures to change")
    keep(f"{language}-live")

    # Backwards from the footer's three buttons, past the titles of the hardware and resources sections, the smoothing
    # picker's four segments and the role picker's two, is the picture card's title, which opens its figures; four
    # steps on, past the switch that flashes the sent blocks, is the switch of the heads-up display.
    assert not shows_hud(), "no heads-up display before it is asked for"
    reopen_popover()
    tab(12, backwards=True)
    keys("space")
    keep(f"{language}-picture")
    tab(4)
    keys("space")
    until(shows_hud, "the heads-up display on the display")
    keep(f"{language}-hud")
    display.screenshot(f"{language}-display-hud")

    change_receiver_option(language)
    click(*footer_left())
    sender.await_log("session ended")
    receiver.await_log("Session ended")
    open_popover()
    keep(f"{language}-disconnected")

    # The second control is the receiver's "Test", after its link picker.
    reopen_popover()
    tab(2)
    keys("Return")
    sender.await_log(r"quality test")
    open_popover()
    keep(f"{language}-quality")

    quality = computer.screenshot(box=popover())
    keys("ctrl+comma")
    until(lambda: computer.screenshot(box=popover()) != quality, "the settings page at its shortcut")
    keep(f"{language}-settings")
    keys("ctrl+bracketleft")
    until(lambda: computer.screenshot(box=popover()) == quality, "the main content again, at the shortcut of Back")
    assert sender.stop() == 0
    assert receiver.stop() == 0

