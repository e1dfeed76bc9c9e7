"""A stranger on Ethernet that types five wrong codes locks pairing, and every new request hears the lock; the
display's menu then offers "Allow Pairing Again", which lets the next computer be shown a code at once."""

import base64
import os

from lab import display, scenario, until
from peer import Peer, advertised
from popover import MENU_CORNER, keys, open_menu

LOCKED = "Too many wrong codes on display; try again in a few minutes"


def random(count):
    return base64.b64encode(os.urandom(count)).decode()


@scenario
def pairing_lock():
    display.set_defaults(cableOnly=False, language="english")
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    port = until(lambda: advertised().get("eth1"), "the receiver on Ethernet")[0]

    guesser = Peer(display.ethernet, port)
    welcome = guesser.hello(name="Stranger", senderID=random(8), nonce=random(16))
    assert welcome["auth"]["mode"] == "pair", welcome
    for guess in range(4):
        guesser.send("pair", publicKey=random(32), mac=random(32))
        guesser.expect("pairWrong")
    guesser.send("pair", publicKey=random(32), mac=random(32))
    assert guesser.expect("bye")["reason"] == LOCKED
    receiver.await_log("Pairing locked for 10 min after too many wrong codes")

    later = Peer(display.ethernet, port)
    later.send("hello", protocolVersion=11, name="Laptop", model="", osVersion="", senderID=random(8),
               nonce=random(16))
    assert later.expect("bye")["reason"] == LOCKED

    open_menu()
    display.screenshot("locked-menu", MENU_CORNER)
    # From the foot up: Quit, Acknowledgements, Settings, Setup, and then the lock's own item.
    keys("Up", "Up", "Up", "Up", "Up", "Return", host=display)
    receiver.await_log("Pairing allowed again from the menu")

    computer = Peer(display.ethernet, port)
    welcome = computer.hello(senderID=random(8), nonce=random(16))
    assert welcome["auth"]["mode"] == "pair", welcome
    receiver.await_log("Pairing with Laptop")
    computer.bye()
    assert receiver.stop() == 0
