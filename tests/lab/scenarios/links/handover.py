"""A stream over Ethernet moves to the cable as soon as the cable comes up, live: the added display stays on the
computer's desktop throughout, and the display goes on showing what the computer draws."""

import threading

from desktop import added_box, open_window, shows_the_window, start_stream
from lab import computer, display, scenario, until
from links import start_open_receiver


class DisplayWatch:
    """Notes every moment at which the computer's desktop lacked the added display."""

    def __init__(self):
        self.gaps = 0
        self._done = threading.Event()
        self._thread = threading.Thread(target=self._watch)
        self._thread.start()

    def _watch(self):
        while not self._done.wait(0.05):
            self.gaps += added_box() is None

    def stop(self):
        self._done.set()
        self._thread.join()
        return self.gaps


@scenario
def handover():
    receiver = start_open_receiver("eth1")
    computer.set_link("thunderbolt0", up=False)

    _, sender, _ = start_stream(over="eth1", receiver=receiver)
    before = open_window("Streamed over Ethernet")
    until(shows_the_window, "the window over Ethernet")
    display.screenshot("over-ethernet")

    watch = DisplayWatch()
    computer.set_link("thunderbolt0", up=True)
    sender.await_log(r"handed over to thunderbolt via thunderbolt0")
    before.stop()
    open_window("Moved to the cable")
    until(shows_the_window, "the window drawn after the move")
    display.screenshot("over-the-cable")
    assert watch.stop() == 0, "the added display went away during the move"
    log = sender.log()
    assert log.count("session streaming to") == 1 and "session ended" not in log, log
    assert sender.stop() == 0
