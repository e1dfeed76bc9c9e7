"""A person installs each role's app as a release ships it, with the move into the Applications folder and opening at
login, and uninstalls it from its own interface: the computer's in the middle of a stream, which ends first, and the
display's while its launch agent runs it under a real `systemd --user`, which does not start it again. Afterwards
nothing of ours is left in the home folder but the app in the trash."""

import time
from pathlib import Path

import builds
import user_manager
from lab import LAB, computer, display, scenario, until
from popover import click, keep, keys, open_popover, popover, tray_icon, window_box

TRASH = ".local/share/Trash"
INSTALLED = ".local/opt/Tavrin.app"
LOG = ".local/state/lumivar/Tavrin.log"
UNIT = "corvane.tavrin.service"


def listing(host):
    """Every file and folder in the host's home, relative to it."""
    return {str(path.relative_to(host.home)) for path in host.home.rglob("*")}


def install(host, role, team, **settings):
    """Downloads a release, opens it and takes the offer of the move; answers the home as it was before the app ran."""
    download = builds.make(host.home / "Downloads/Tavrin.app", 5, team, ZUROffersMove=True)
    before = listing(host)
    # Started again after the move, the app has only the stored role to go by.
    host.set_defaults(role=role, **settings)
    opened = host.start(download / "Contents/MacOS/Tavrin", "--role", role)
    until(lambda: window_box("^Tavrin$", host), "the offer of the move")
    keys("Return", host=host)
    assert opened.wait() == 0
    assert f"location: moved from {download} to {host.home / INSTALLED}; opening it" in opened.log()
    # Opening at login, and the desktop's entry.
    host.run(host.home / INSTALLED / "Contents/MacOS/Tavrin", "--role", role, "--install-agent")
    assert (host.home / ".config/systemd/user/corvane.tavrin.service").exists()
    return before


def running(host):
    return bool(host.run("pgrep", "-f", f"{host.home / INSTALLED}/", check=False).strip())


def left_over(host, before):
    """What is new in the home, apart from the trash."""
    return sorted(item for item in listing(host) - before if not item.startswith(TRASH))


def confirm(host):
    until(lambda: window_box("^Tavrin$", host), "the confirmation")
    host.screenshot(f"{host.name}-uninstall-confirmation")
    keys("Return", host=host)


def uninstalled(host, before):
    until(lambda: not running(host), "the app to quit")
    until(lambda: not left_over(host, before), f"nothing of ours in the home: {left_over(host, before)}")
    trashed = host.home / TRASH / "files/Tavrin.app"
    assert builds.info(trashed)["ZURBuild"] == "5"
    assert not (host.home / INSTALLED).exists()


def open_menu():
    click(*tray_icon(display), host=display)
    time.sleep(1)


def display_role(team):
    user_manager.start(display, UNIT)
    before = install(display, "receiver", team)
    log = display.home / LOG
    until(lambda: log.exists() and "Waiting for a sender" in log.read_text(), "the moved receiver to wait for a sender")
    assert (display.home / ".local/share/applications/corvane.tavrin.desktop").exists()
    # Up from nothing chosen reaches Quit.
    open_menu()
    keys("Up", "Return", host=display)
    until(lambda: not running(display), "the moved receiver to quit")

    # Opened again by hand, it hands itself over to its agent.
    assert display.start(display.home / INSTALLED / "Contents/MacOS/Tavrin").wait() == 0
    until(lambda: user_manager.main_pid(display, UNIT), "the agent to run the app")
    until(lambda: log.read_text().count("Waiting for a sender") == 2, "the agent's copy to wait for a sender")
    # Above Quit is the uninstall item.
    open_menu()
    keys("Up", "Up", "Return", host=display)
    confirm(display)
    uninstalled(display, before)
    time.sleep(7)
    assert user_manager.state(display, UNIT) == "inactive" and not running(display), "nothing starts it again"


def computer_role(team):
    # Of the same build, so that the computer has no update to push; and outside the display's home.
    display_app = builds.make(LAB / "receiver/Tavrin.app", 5, team)
    receiver = display.start(display_app / "Contents/MacOS/Tavrin", "--role", "receiver")
    receiver.await_log("Waiting for a sender")
    # It connects by itself to the receiver that it knows, over the cable.
    before = install(computer, "sender", team, logStats=True, lastReceiver="display")
    log = computer.home / LOG
    until(lambda: log.exists() and "session streaming to display over thunderbolt0" in log.read_text(), "the stream")

    open_popover()
    keys("ctrl+comma")
    time.sleep(1)
    # Back from the settings page's first control is its last one: the about card's uninstall button.
    keys("shift+Tab")
    keep("computer-uninstall-button")
    keys("space")
    confirm(computer)
    receiver.await_log("Session ended: Stopped on computer")
    uninstalled(computer, before)
    assert receiver.stop() == 0


@scenario
def uninstall():
    team = builds.Team("maker")
    computer_role(team)
    display_role(team)
