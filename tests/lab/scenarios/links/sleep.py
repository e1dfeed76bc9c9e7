"""The computer holds its sleep back until it has ended the stream, lets it go then, and holds the next one back again
after it wakes, when the stream comes back by itself. While a display is streamed, the lid switch is the app's."""

from desktop import added_box, added_display, start_stream
from lab import scenario, until
from logind import announce_sleep, holds


@scenario
def sleep():
    receiver, sender, _ = start_stream()
    until(lambda: {("sleep", "delay"), ("handle-lid-switch", "block")} <= holds(), "the holds of a stream")

    announce_sleep(True)
    sender.await_log("going to sleep; lid open, session true")
    sender.await_log("session ended: computer went to sleep")
    receiver.await_log("Session ended")
    until(lambda: not {("sleep", "delay"), ("handle-lid-switch", "block")} & holds(), "the holds to be let go")
    until(lambda: added_box() is None, "the added display to go")

    announce_sleep(False)
    sender.await_log("woke; lid open, cable in, main display asleep false")
    until(lambda: ("sleep", "delay") in holds(), "the hold on the next sleep")
    until(lambda: sender.log().count("session streaming to display over thunderbolt0") == 2, "the stream back")
    added_display()
    assert sender.stop() == 0
