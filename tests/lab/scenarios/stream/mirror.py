"""In the mirror role the display shows the computer's own screen."""

from desktop import await_likeness, open_windows, park_pointer, start_stream, windows_shown
from lab import computer, scenario


@scenario
def mirror():
    computer.set_defaults(displayRole="mirror")
    _, sender, _ = start_stream(mirrored=True)

    # The lab's screens have the same size: its dummy driver refuses a scaled mirror.
    screen = (0, 0, 1920, 1080)
    open_windows(0, 0)
    park_pointer()
    windows_shown(screen)
    await_likeness(screen, "the computer's screen on the display")
    assert sender.log().count("session streaming to") == 1, sender.log()
