# LAB_GNOME=computer
"""In the mirror role a GNOME computer's own monitor shows the added one's picture, and the display shows it: both
monitors stand in one place on the desktop while the stream runs, and the computer's is alone again after it."""

from desktop import await_likeness, open_windows, windows_shown
from lab import computer, display, scenario, until

PANEL = "Meta-0"
SCREEN = (0, 0, 1920, 1080)


@scenario
def gnome_mirror():
    computer.set_defaults(displayRole="mirror", forwardMicrophone=False)
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    sender.await_log("session streaming to display over thunderbolt0")
    until(lambda: len(computer.monitors()) == 2 and set(computer.monitors().values()) == {SCREEN},
          f"both monitors in one place, not {computer.monitors()}")

    open_windows(0, 0)
    windows_shown(SCREEN)
    await_likeness(SCREEN, "the computer's screen on the display")

    sender.stop()
    until(lambda: computer.monitors() == {PANEL: SCREEN}, "the computer's monitor alone again")
