# LAB_GNOME=computer
"""Off the cable, a GNOME computer pairs with the display by the code on the display's screen, after one wrong try,
and later connects by the key that the pairing left, as on X11; the display shows a window on the added monitor each
time."""

from desktop import open_window, shows_the_window
from digits import code_on, wrong
from lab import computer, display, scenario, until
from peer import advertised


def start_sender(code_file):
    return computer.start_app("sender", "--connect", "*", "--log-stats", "--pair-code-file", code_file)


@scenario
def gnome_pairing():
    for host in (computer, display):
        host.set_defaults(cableOnly=False)
    computer.set_defaults(forwardMicrophone=False)
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    until(lambda: "eth1" in advertised(), "the receiver on Ethernet")
    computer.set_link("thunderbolt0", up=False)

    code_file = computer.home / "code"
    sender = start_sender(code_file)
    code = until(lambda: code_on(display), "the code on the display")
    code_file.write_text(wrong(code) + "\n")
    sender.await_log("the receiver refused the code")
    assert code_on(display) == code, "a wrong code leaves the same code to type"

    code_file.write_text(code)
    sender.await_log(r"admitted by display: paired with a code")
    sender.await_log("session streaming to display over eth1")
    window = open_window("Paired over Ethernet")
    until(shows_the_window, "the window on the display")
    assert sender.stop() == 0
    receiver.await_log("Session ended")

    again = start_sender(code_file)
    again.await_log(r"admitted by display: proved both ways")
    again.await_log("session streaming to display over eth1")
    window.stop()
    window = open_window("Connected again by key")
    until(shows_the_window, "the window on the display by key")
    assert again.stop() == 0
