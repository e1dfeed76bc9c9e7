"""The lid closes during an extended stream on an X11 computer: the added display takes the desktop over."""

from desktop import ADDED
from closed_lid import close_the_lid_while_extending
from lab import scenario


@scenario
def extended_lid():
    close_the_lid_while_extending(lambda: ADDED)
