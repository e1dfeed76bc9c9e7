# LAB_GNOME=computer
"""The lid closes during an extended stream on a GNOME computer: the monitor that the stream added takes the desktop
over."""

from desktop import GNOME_PANEL
from closed_lid import close_the_lid_while_extending
from lab import computer, scenario


def added():
    return next((name for name in computer.monitors() if name != GNOME_PANEL), None)


@scenario
def gnome_extended_lid():
    close_the_lid_while_extending(added)
