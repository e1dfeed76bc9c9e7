"""`--test` measures the link with a moving test picture of four sizes and of typical use, and prints its result."""

import numpy

from desktop import added_box
from lab import computer, display, scenario, until

STAGE = r"(\d+p|4K|5K) \d+×\d+ \d+ fps \d+\.\d\d Gb/s"


@scenario
def quality_test():
    receiver = display.start_app("receiver")
    sender = computer.start_app("sender", "--test", "*", "--log-stats")
    receiver.await_log("Streaming from computer")
    # The pattern moves everywhere, and is drawn in colour.
    until(lambda: len(numpy.unique(numpy.asarray(display.screenshot()).reshape(-1, 3), axis=0)) > 1000, "the pattern")
    display.screenshot("pattern")

    line = sender.await_log(rf"^\[sender\] quality test \(thunderbolt via thunderbolt0, \d+\.\d\d Gb/s, Tiles\): "
                            rf"{STAGE}(, {STAGE}){{3}}, typical use {STAGE}$")
    assert "1080p 1920×1080" in line[0], line[0]
    sender.await_log("session ended: Quality test finished")
    assert added_box() is None, "a test adds no display"
    assert sender.stop() == 0
