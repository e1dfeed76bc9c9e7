"""Strangers on Ethernet hold nothing: one that only pings and one that trickles a header are let go within seconds,
and one that asks for a code and never types it gives way to the cable. None of them hears the receiver's figures, its
update port or whether it lends its microphone. With all three coming back again and again, a sender on the cable
reaches the display in moments."""

import base64
import os
import socket
import threading
import time

from lab import computer, display, scenario, until
from peer import HEADER, TYPES, Peer, _socket_on, advertised, start_receiver


def random(count):
    return base64.b64encode(os.urandom(count)).decode()


def asks_for_a_code(port):
    stranger = Peer(display.ethernet, port)
    welcome = stranger.hello(name="Stranger", senderID=random(8), nonce=random(16), takesMicrophone=True)
    assert welcome["auth"]["mode"] == "pair", welcome
    assert "lendsMicrophone" not in welcome and "updates" not in welcome, welcome
    return stranger


def trickles_a_header(port, pause=1.0):
    """Sends a hello's header a byte at a time; answers the seconds until the receiver closes."""
    trickler = _socket_on(computer)
    trickler.connect((display.ethernet, port))
    trickler.settimeout(pause)
    start = time.monotonic()
    for byte in HEADER.pack(TYPES["hello"], 0, 100):
        try:
            trickler.sendall(bytes([byte]))
            if trickler.recv(1) == b"":
                break
        except socket.timeout:
            continue
        except OSError:
            break
    else:
        raise AssertionError("the whole header went in")
    trickler.close()
    return time.monotonic() - start


def let_go_after(peer):
    """Answers what the peer heard and the seconds until it was let go."""
    start = time.monotonic()
    heard = peer.heard()
    return heard, time.monotonic() - start


class Crowd:
    """The three strangers, each coming back as soon as it has been let go, until told to stop."""

    def __init__(self, port):
        self.port = port
        self.stop = threading.Event()
        self.threads = [threading.Thread(target=self._again, args=(play,), daemon=True)
                        for play in (self._pings, self._trickles, self._asks)]
        for thread in self.threads:
            thread.start()

    def _again(self, play):
        while not self.stop.is_set():
            try:
                play()
            except (OSError, AssertionError):
                time.sleep(0.1)

    def _pings(self):
        Peer(display.ethernet, self.port).heard()

    def _trickles(self):
        trickles_a_header(self.port, pause=0.5)

    def _asks(self):
        stranger = Peer(display.ethernet, self.port)
        stranger.send("hello", protocolVersion=11, name="Stranger", model="", osVersion="", senderID=random(8),
                      nonce=random(16))
        stranger.heard()

    def leave(self):
        self.stop.set()
        for thread in self.threads:
            thread.join(30)


@scenario
def strangers():
    display.set_defaults(cableOnly=False)
    app, port = start_receiver()
    until(lambda: "eth1" in advertised(), "the receiver on Ethernet")

    heard, seconds = let_go_after(Peer(display.ethernet, port))
    assert "stats" not in heard and "bye" not in heard and 2.5 < seconds < 5, (heard, seconds)
    print(f"a peer that only pings: let go after {seconds:.2f} s, having heard {sorted(set(heard))}")
    app.await_log("Session ended: no hello")

    seconds = trickles_a_header(port)
    assert 2.5 < seconds < 5, seconds
    print(f"a peer that trickles a header: let go after {seconds:.2f} s")

    stranger = asks_for_a_code(port)
    start = time.monotonic()
    sender = Peer(display.thunderbolt, port)
    welcome = sender.hello()
    seconds = time.monotonic() - start
    assert "auth" not in welcome and "lendsMicrophone" not in welcome, welcome
    assert stranger.expect("bye")["reason"] == "Receiver is busy with another sender"
    print(f"a stranger shown a code gave way: the cable's welcome came {seconds * 1000:.0f} ms after it connected")
    app.await_log("Session ended: gave way to a sender on the cable or this computer")
    sender.bye()
    app.await_log("Session ended: done")

    crowd = Crowd(port)
    time.sleep(5)
    since = len(app.log())
    start = time.monotonic()
    computer_app = computer.start_app("sender", "--connect", "*", "--log-stats")
    computer_app.await_log("session streaming to display over thunderbolt0")
    seconds = time.monotonic() - start
    print(f"the computer's app, started among the strangers, streamed after {seconds:.1f} s")
    assert seconds < 20, seconds
    app.await_log("Streaming from ", since)
    crowd.leave()
    log = app.log()[since:]
    print(f"strangers meanwhile: {log.count('Session ended: no hello')} let go without a hello, "
          f"{log.count('Session ended: gave way')} gave way")
    assert computer_app.stop() == 0
    assert app.stop() == 0
