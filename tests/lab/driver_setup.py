"""The virtual microphone's driver set up as a person does it: the computer's popover opens by itself at the missing
driver, its setup card's button runs the action, and the administrator is played by the stand-in pkexec."""

import os
from pathlib import Path

from lab import APP, computer, until
from popover import keep, keys, popover

STAND_INS = Path(__file__).resolve().parent / "stand-ins"
# The lab's root can write below /usr/local only on a file system of the computer's own.
DRIVERS = "/usr/local/lib/lumivar/audio"


def own_driver_folder():
    computer.run("mount", "-t", "tmpfs", "tmpfs", "/usr/local/lib")


def start_sender(program=APP, **env):
    """Starts the computer's app, from another copy when one is given, with the receiver's microphone in use, so that the
    popover opens by itself with the setup card."""
    computer.set_defaults(cableOnly=False, forwardMicrophone=True)
    # The statistics option also copies the log to the standard output, which the lab reads.
    sender = computer.start(program, "--role", "sender", "--log-stats", PATH=f"{STAND_INS}:{os.environ['PATH']}", **env)
    sender.await_log("setup: microphone missing; the menu opens")
    until(popover, "the popover to open by itself")
    return sender


def windows(sender):
    return set(computer.run("xdotool", "search", "--onlyvisible", "--pid", sender.pid, check=False).split())


def install_from_card(sender, name):
    """Presses the setup card's driver button, the popover's first control, and chooses the first button of the alert
    that asks first. The card is kept under the name first."""
    keep(f"{name}-missing")
    shown = windows(sender)
    keys("Tab", "space")
    alert = until(lambda: windows(sender) - shown, "the alert that asks first")
    computer.run("xdotool", "windowactivate", "--sync", alert.pop(), "key", "Return")


def owner(path):
    return computer.run("stat", "-c", "%U", path).strip()
