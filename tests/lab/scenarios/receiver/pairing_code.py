"""Off the cable, a new sender is asked for a code, which is on the display's screen for as long as it counts."""

import base64
import os

from lab import display, scenario, until
from peer import Peer, advertised, start_receiver

PANEL = (650, 395, 1270, 685)


def random(count):
    return base64.b64encode(os.urandom(count)).decode()


@scenario
def pairing_code():
    display.set_defaults(cableOnly=False)
    app, port = start_receiver()
    until(lambda: "eth1" in advertised(), "the receiver on Ethernet")
    desktop = display.screenshot(box=PANEL)

    sender = Peer(display.ethernet, port)
    assert sender.hello(name="<h1>Laptop</h1>", senderID="laptop", nonce=random(16))["auth"]["mode"] == "pair"
    until(lambda: len(display.screenshot("code", PANEL).getcolors(1 << 24)) > 50, "the code to be drawn")

    for _ in range(5):
        sender.send("pair", publicKey=random(32), mac=random(32))
    assert sender.expect("bye")["reason"].startswith("Too many wrong codes on ")
    until(lambda: display.screenshot(box=PANEL) == desktop, "the code to go")
    app.await_log("Session ended")

    again = Peer(display.ethernet, port)
    again.send("hello", protocolVersion=11, name="Laptop", model="", osVersion="", senderID="laptop", nonce=random(16))
    assert again.expect("bye")["reason"].startswith("Too many wrong codes on ")
    until(lambda: app.log().count("Session ended") == 2, "the second session to end")

    on_cable = Peer(display.thunderbolt, port)
    assert on_cable.hello(senderID="laptop", nonce=random(16), repair=True)["auth"]["mode"] == "pair"
