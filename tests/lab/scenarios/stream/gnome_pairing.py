# LAB_GNOME=computer
"""Off the cable, a GNOME computer pairs with the display by the code on the display's screen, after one wrong try,
and later connects by the key that the pairing left, as on X11; the display shows a window on the added monitor each
time."""

from lab import computer, scenario
from off_cable import pair_and_come_back


@scenario
def gnome_pairing():
    computer.set_defaults(forwardMicrophone=False)
    pair_and_come_back()
