"""The live figures of a stream, in English and in Korean: the sections open by keyboard, show their rows, and are still
open when the computer's app starts again."""

import time

from desktop import start_stream
from lab import computer, display, scenario, until
from popover import keep, keys, open_popover, popover, reopen_popover, tab

SECTIONS = ("popover.connection", "popover.picture", "popover.resources", "popover.hardware")


def height():
    top, bottom = popover()[1], popover()[3]
    return bottom - top


def stream(receiver=None):
    """A stream, with the display's app started too unless it runs, and the popover open on its figures."""
    started = start_stream(receiver=receiver)
    open_popover()
    # The receiver's hardware comes with its welcome, and its figures a second later.
    until(lambda: computer.defaults() is not None and height() > 300, "the live figures")
    time.sleep(2)
    return started


@scenario
def statistics():
    for language in ("english", "korean"):
        for host in (computer, display):
            host.set_defaults(language=language)
        computer.set_defaults(**dict.fromkeys(SECTIONS, False))
        receiver, sender, _ = stream()
        closed = height()

        # Backwards from the footer's three buttons: the hardware and the resources titles, then past the smoothing
        # picker's four segments and the role picker's two, the picture title, and past the link picker the connection
        # title. Each title keeps the focus when its section opens.
        reopen_popover()
        for steps in (4, 1, 7, 2):
            tab(steps, backwards=True)
            keys("space")
        until(lambda: all(computer.defaults().get(key) for key in SECTIONS), "every section kept open")
        until(lambda: height() > closed, "the popover to grow with the rows")
        reopen_popover()
        keep(f"{language}-statistics")

        assert sender.stop() == 0
        sender = stream(receiver).sender
        assert height() > closed, "the sections open again at the next launch"
        assert sender.stop() == 0
        assert receiver.stop() == 0
