"""Off the cable, the computer pairs with the display by the code on the display's screen, after one wrong try, and
later connects by the key that the pairing left, without a code."""

from lab import scenario
from off_cable import pair_and_come_back


@scenario
def pairing():
    pair_and_come_back()
