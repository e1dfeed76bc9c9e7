"""The microphone row's action of an app's driver setup, run as the setup card's button runs it, with the administrator
played by the stand-in pkexec. It ends with "state: NAME" in its log, and its status is 1 after a failure."""

import os
from pathlib import Path

from lab import BUILD, computer, until

STAND_INS = Path(__file__).resolve().parent / "stand-ins"
# The lab's root can write below /usr/local only on a file system of the computer's own.
DRIVERS = "/usr/local/lib/lumivar/audio"


def own_driver_folder():
    computer.run("mount", "-t", "tmpfs", "tmpfs", "/usr/local/lib")


def run_setup(bundle, **env):
    """Starts the action for the bundle, and chooses the first button of the alert that asks first."""
    runner = computer.start(BUILD / "bin/microphone_setup_runner", bundle, PATH=f"{STAND_INS}:{os.environ['PATH']}",
                            **env)
    alert = until(lambda: computer.run("xdotool", "search", "--onlyvisible", "--pid", runner.pid, check=False).split(),
                  "the alert that asks first")
    computer.run("xdotool", "windowactivate", "--sync", alert[0], "key", "Return")
    return runner


def owner(path):
    return computer.run("stat", "-c", "%U", path).strip()
