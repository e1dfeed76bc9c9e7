"""A receiver connected to once comes back by itself whenever both ends run, as a monitor would."""

from desktop import added_display, start_stream
from lab import computer, display, scenario, until


@scenario
def autoconnect():
    receiver, sender, _ = start_stream()
    assert sender.stop() == 0
    assert computer.defaults()["lastReceiver"] == "display"

    # An ordinary launch, with the settings as they are after the first connection.
    sender = computer.start_app("sender", "--log-stats")
    added_display()
    sender.await_log("session streaming to")

    # The receiver restarts; the sender finds it again and goes on.
    assert receiver.stop() == 0
    until(lambda: "Tavrin: display" not in computer.monitors(), "the display to go")
    display.start_app("receiver")
    added_display()
    until(lambda: sender.log().count("session streaming to") == 2, "the second stream")
    assert sender.stop() == 0
