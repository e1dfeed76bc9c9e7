"""Characters put on the computer's added display one at a time, each only once the one before has shown on the
display: the desktop rests between them, so each must come through on its own, and the last picture of each rest is
what the display must show."""

import re

from lab import BUILD, computer, display, until

PAINTER = BUILD / "bin/wayland_probe"
READER = BUILD / "bin/lab_probe"
# Long beyond a character's way to the display on a loaded machine (about 70 ms at rest). A picture lost on the way
# stays lost: no next character comes to bring it.
SHOWN_WITHIN = 3
# A key that a loaded desktop has not brought to the painter by then is asked for again: the picture is watched here,
# not the input.
TYPED_WITHIN = 3
# Longer than any run of them takes.
SECONDS = 600


def start_painter(box, by_keys):
    """The painter full screen on the added display, typing for each key that reaches it or, without `by_keys`, for each
    SIGUSR1."""
    painter = computer.start(PAINTER, "keys" if by_keys else "signals", box[0], box[1], SECONDS)
    painter.await_log("^shown$")
    return painter


def last_typed(painter):
    return max((int(number) for number in re.findall(r"^(\d+) \d+$", painter.log(), re.M)), default=0)


def shown(reader, number):
    return re.search(rf"^{number} \d+$", reader.log(), re.M) is not None


def put_characters(painter, count, ask):
    """Asks for `count` characters one at a time with `ask`. Answers the numbers of those that had not shown on the
    display within the time."""
    reader = display.start(READER, "read", 0, 0, SECONDS)
    late = []
    for _ in range(count):
        before = last_typed(painter)
        while True:
            ask()
            try:
                number = until(lambda: last_typed(painter) > before and last_typed(painter), "a character",
                               TYPED_WITHIN)
                break
            except AssertionError:
                pass
        try:
            until(lambda: shown(reader, number), "", SHOWN_WITHIN)
        except AssertionError:
            late.append(number)
    reader.stop()
    return late
