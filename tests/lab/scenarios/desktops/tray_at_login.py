"""At login the app may start before the panel has its tray. What it logs of its icon is what happens: the icon goes
to the panel's tray when that comes, and only while none has come does a small window hold it, which it says then.
Here the panel comes back a moment after the app has started, as at a login."""
# LAB_DESKTOP=xfce

import threading
import time

from lab import computer, scenario, until
from popover import window_box
from windows import tray_owned

STAND_IN = "so a small window holds the icon"
TRAY = "the icon has gone there"


def stand_in_shown():
    """The small window that holds the icon; the popover, which has the same title, is larger."""
    box = window_box("^Tavrin$")
    return box is not None and box[2] - box[0] < 200 and box[3] - box[1] < 100


class Watch(threading.Thread):
    """Looks for the small window four times a second."""

    def __init__(self):
        super().__init__(daemon=True)
        self.seen = False
        self.stopped = False
        self.start()

    def run(self):
        while not self.stopped:
            self.seen = self.seen or stand_in_shown()
            time.sleep(0.25)


@scenario
def tray_at_login():
    computer.run("xfce4-panel", "--quit")
    until(lambda: not tray_owned(), "the panel to go")
    sender = computer.start_app("sender", "--log-stats")
    watch = Watch()
    computer.start("xfce4-panel")
    until(tray_owned, "the panel's tray")
    sender.await_log("the menu opens")
    # Longer than the app waits before it first looks for a tray.
    time.sleep(3)
    watch.stopped = True
    watch.join()

    log = sender.log()
    assert not stand_in_shown(), "the small window stays beside the panel's tray"
    assert (STAND_IN in log) == watch.seen == (TRAY in log), (watch.seen, log)
    assert "shows no tray yet" not in log
    assert sender.stop() == 0
