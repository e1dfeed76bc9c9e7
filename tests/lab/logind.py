"""The computer's mock logind, driven as the system would drive the real one: sleep, wake and the lid."""

import re

from lab import computer

LOGIND = ("--dest", "org.freedesktop.login1", "--object-path", "/org/freedesktop/login1")
MANAGER = "org.freedesktop.login1.Manager"


def _call(method, *arguments, check=True):
    return computer.run("gdbus", "call", "--system", *LOGIND, "--method", method, *arguments, check=check)


def holds():
    """What the computer's apps hold back, as (what, mode) pairs."""
    return set(re.findall(r"\('([\w:-]+)', '[^']*', '[^']*', '(\w+)'", _call(f"{MANAGER}.ListInhibitors")))


def announce_sleep(coming):
    """From logind itself, as the app listens to no one else."""
    _call("org.freedesktop.DBus.Mock.EmitSignal", MANAGER, "PrepareForSleep", "b", f"[<{str(coming).lower()}>]")


def set_lid(closed):
    # The mock has no lid until it is given one.
    _call("org.freedesktop.DBus.Mock.AddProperty", MANAGER, "LidClosed", f"<{str(closed).lower()}>", check=False)
    _call("org.freedesktop.DBus.Properties.Set", MANAGER, "LidClosed", f"<{str(closed).lower()}>")
