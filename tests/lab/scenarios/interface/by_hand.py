"""The whole round of the computer's popover in English, by pointer and keyboard alone."""

from lab import scenario
from popover import use_by_hand


@scenario
def by_hand():
    use_by_hand("english")
