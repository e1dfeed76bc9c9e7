"""In the mirror role the display shows the computer's own screen."""

from desktop import await_likeness, open_windows, park_pointer, windows_shown
from lab import computer, display, scenario


@scenario
def mirror():
    computer.set_defaults(displayRole="mirror")
    display.start_app("receiver")
    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    sender.await_log("session streaming to")

    # The lab's screens have the same size: its dummy driver refuses a scaled mirror.
    screen = (0, 0, 1920, 1080)
    open_windows(0, 0)
    park_pointer()
    windows_shown(screen)
    await_likeness(screen, "the computer's screen on the display")
    assert sender.log().count("session streaming to") == 1, sender.log()
