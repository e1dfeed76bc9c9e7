"""A stranger on Ethernet that types five wrong codes locks pairing, and every new request hears the lock; the
display's menu then offers "Allow Pairing Again", which lets the next computer be shown a code at once. It lifts a lock
of the cable's own count as well."""

import base64
import os

from lab import display, scenario, until
from peer import Peer, advertised
from popover import MENU_CORNER, keys, open_menu

LOCKED = "Too many wrong codes on display; try again in a few minutes"


def random(count):
    return base64.b64encode(os.urandom(count)).decode()


def lock(guesser, **flags):
    welcome = guesser.hello(name="Stranger", senderID=random(8), nonce=random(16), **flags)
    assert welcome["auth"]["mode"] == "pair", welcome
    for guess in range(4):
        guesser.send("pair", publicKey=random(32), mac=random(32))
        guesser.expect("pairWrong")
    guesser.send("pair", publicKey=random(32), mac=random(32))
    assert guesser.expect("bye")["reason"] == LOCKED


def allow_pairing(receiver, screenshot, since=0):
    receiver.await_log("Pairing locked for 10 min after too many wrong codes", since)
    open_menu()
    display.screenshot(screenshot, MENU_CORNER)
    # From the foot up: Quit, Acknowledgements, Settings, Setup, and then the lock's own item.
    keys("Up", "Up", "Up", "Up", "Up", "Return", host=display)
    receiver.await_log("Pairing allowed again from the menu", since)


@scenario
def pairing_lock():
    display.set_defaults(cableOnly=False, language="english")
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    port = until(lambda: advertised().get("eth1"), "the receiver on Ethernet")[0]

    lock(Peer(display.ethernet, port))

    later = Peer(display.ethernet, port)
    later.send("hello", protocolVersion=11, name="Laptop", model="", osVersion="", senderID=random(8),
               nonce=random(16))
    assert later.expect("bye")["reason"] == LOCKED

    allow_pairing(receiver, "locked-menu")

    computer = Peer(display.ethernet, port)
    welcome = computer.hello(senderID=random(8), nonce=random(16))
    assert welcome["auth"]["mode"] == "pair", welcome
    receiver.await_log("Pairing with Laptop")
    computer.bye()
    receiver.await_log("Session ended: done")

    # The cable keeps a count of its own, and the menu lifts its lock too.
    seen = len(receiver.log())
    lock(Peer(display.thunderbolt, port), repair=True)
    allow_pairing(receiver, "cable-locked-menu", seen)
    welcome = Peer(display.thunderbolt, port).hello(senderID=random(8), nonce=random(16), repair=True)
    assert welcome["auth"]["mode"] == "pair", welcome
    assert receiver.stop() == 0

