"""A computer and a display off the cable, on Ethernet only: they pair by the code on the display's screen and later
connect again by the key that the pairing left."""

from desktop import open_window, shows_the_window
from digits import code_on, wrong
from lab import computer, display, until
from peer import advertised


def _start_sender(code_file):
    return computer.start_app("sender", "--connect", "*", "--log-stats", "--pair-code-file", code_file)


def pair_and_come_back():
    """Pairs after one wrong try, and connects again without a code; the display shows a window of the computer's
    each time."""
    for host in (computer, display):
        host.set_defaults(cableOnly=False)
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    until(lambda: "eth1" in advertised(), "the receiver on Ethernet")
    computer.set_link("thunderbolt0", up=False)

    code_file = computer.home / "code"
    sender = _start_sender(code_file)
    code = until(lambda: code_on(display), "the code on the display")
    display.screenshot("code")

    code_file.write_text(wrong(code) + "\n")
    sender.await_log("the receiver refused the code")
    assert not code_file.exists(), "the app takes the code that it types"
    assert code_on(display) == code, "a wrong code leaves the same code to type"

    code_file.write_text(code)
    sender.await_log(r"admitted by display: paired with a code")
    sender.await_log("session streaming to display over eth1")
    window = open_window("Paired over Ethernet")
    until(shows_the_window, "the window on the display")
    display.screenshot("paired")
    assert sender.stop() == 0
    receiver.await_log("Session ended")

    again = _start_sender(code_file)
    again.await_log(r"admitted by display: proved both ways")
    again.await_log("session streaming to display over eth1")
    window.stop()
    window = open_window("Connected again by key")
    until(shows_the_window, "the window on the display by key")
    display.screenshot("by-key")
    assert again.stop() == 0
