"""A lid that closes while the computer extends its desktop onto the display: the computer's own panel is out of
reach, so the added display becomes the main one, and the stream goes on."""

from desktop import added_box, main_monitor, start_stream
from lab import computer, until
from logind import set_lid


def close_the_lid_while_extending(added):
    """`added` is the name under which the host's monitors() lists the display that the stream adds."""
    computer.set_defaults(displayRole="extend", forwardMicrophone=False)
    set_lid(False)
    receiver, sender, box = start_stream()
    assert main_monitor() != added(), main_monitor()

    set_lid(True)
    sender.await_log("lid closed")
    until(lambda: main_monitor() == added(), lambda: f"the added display to be the main one, not {main_monitor()}")
    assert "session ended" not in sender.log()
    assert added_box() is not None
    assert sender.stop() == 0
    assert receiver.stop() == 0
