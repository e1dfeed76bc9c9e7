"""A computer that pairs over Ethernet for the first time is shown its code within seconds, while strangers from
another address of that network ping, or say hello and stay silent, each coming back as soon as it is let go. Once the
computer streams, a stranger's hello while the computer is silent for 3.5 s ends nothing, and the stream goes on."""

import base64
import os
import signal
import threading
import time

from digits import code_on
from lab import computer, display, scenario, until
from peer import Peer, advertised

# Another computer on the same Ethernet, which the lab plays from the computer's host.
STRANGER = "10.77.0.9"


def random(count):
    return base64.b64encode(os.urandom(count)).decode()


def stranger(port):
    return Peer(display.ethernet, port, source=STRANGER)


def asks(port):
    """Says hello as a sender never met, never types the code, and answers what it heard until it was let go."""
    peer = stranger(port)
    peer.send("hello", protocolVersion=11, name="Stranger", model="", osVersion="", senderID=random(8),
              nonce=random(16))
    return peer.heard()


class Crowd:
    """A stranger that only pings and one that asks for a code, each coming back as soon as it has been let go."""

    def __init__(self, port):
        self.stop = threading.Event()
        self.threads = [threading.Thread(target=self._again, args=(play, port), daemon=True)
                        for play in (lambda port: stranger(port).heard(), asks)]
        for thread in self.threads:
            thread.start()

    def _again(self, play, port):
        while not self.stop.is_set():
            try:
                play(port)
            except (OSError, AssertionError):
                time.sleep(0.1)

    def leave(self):
        self.stop.set()
        for thread in self.threads:
            thread.join(30)


@scenario
def pairing_among_strangers():
    for host in (computer, display):
        host.set_defaults(cableOnly=False)
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    port = until(lambda: advertised().get("eth1"), "the receiver on Ethernet")[0]
    computer.set_link("thunderbolt0", up=False)
    computer.run("ip", "address", "add", f"{STRANGER}/24", "dev", "eth1")

    crowd = Crowd(port)
    time.sleep(5)
    code_file = computer.home / "code"
    since = len(receiver.log())
    start = time.monotonic()
    sender = computer.start_app("sender", "--connect", "*", "--log-stats", "--pair-code-file", code_file)
    # The strangers are shown codes of their own all along; the one that counts is the computer's.
    receiver.await_log(r"Pairing with (?!Stranger)", since)
    code = until(lambda: code_on(display), "the code on the display")
    seconds = time.monotonic() - start
    print(f"the computer's code was on the display {seconds:.1f} s after its app started among the strangers")
    assert seconds < 15, seconds
    display.screenshot("code")
    code_file.write_text(code)
    sender.await_log("admitted by display: paired with a code")
    sender.await_log("session streaming to display over eth1")
    crowd.leave()

    since = len(receiver.log())
    sender.send(signal.SIGSTOP)
    time.sleep(3.5)
    heard = asks(port)
    sender.send(signal.SIGCONT)
    assert "bye" in heard and "welcome" not in heard, heard
    time.sleep(5)
    assert "Session ended" not in receiver.log()[since:], receiver.log()[since:]
    print("a stranger's hello during 3.5 s of the computer's silence heard busy, and the stream went on")
    assert sender.stop() == 0
    assert receiver.stop() == 0
