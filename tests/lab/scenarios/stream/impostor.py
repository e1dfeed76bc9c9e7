"""A receiver that borrows the name and identity of a paired one, but cannot prove the key, gets nothing to show:
neither by skipping the proof, even on the cable, nor by answering it with a made-up one. Sending a measurement, or
a second welcome, in place of the proof changes nothing."""

import base64
import os

from desktop import added_box
from digits import code_on
from lab import computer, display, scenario, until
from peer import advertised
from scripted_receiver import PROBE_RESULT, ScriptedReceiver, welcome

# Anything of these would mean that the computer started to set up a stream for the impostor.
STREAM = {"config", "tileFrame", "probe", "deband", "cursorChannel"}


def random(count):
    return base64.b64encode(os.urandom(count)).decode()


def pair_over_ethernet():
    """Pairs the computer with the real display; answers the display's identity."""
    for host in (computer, display):
        host.set_defaults(cableOnly=False)
    receiver = display.start_app("receiver")
    until(lambda: "eth1" in advertised(), "the receiver on Ethernet")
    computer.set_link("thunderbolt0", up=False)
    code_file = computer.home / "code"
    sender = computer.start_app("sender", "--connect", "*", "--log-stats", "--pair-code-file", code_file)
    code_file.write_text(until(lambda: code_on(display), "the code on the display"))
    sender.await_log("admitted by display: paired with a code")
    assert sender.stop() == 0
    assert receiver.stop() == 0
    computer.set_link("thunderbolt0", up=True)
    return display.defaults()["deviceID"]


def skips_the_proof(impostor, identity):
    impostor.send("welcome", **welcome("display", identity))
    impostor.send("probeResult", **PROBE_RESULT)
    impostor.send("welcome", **welcome("display", identity))


def makes_one_up(impostor, identity):
    impostor.send("welcome", **welcome("display", identity, auth={"mode": "paired", "nonce": random(16)}))
    impostor.expect("auth")
    impostor.send("authOK", mac=random(32))
    impostor.send("probeResult", **PROBE_RESULT)


@scenario
def impostor():
    identity = pair_over_ethernet()

    for play, reason in ((skips_the_proof, "No pairing proof came from display"),
                         (makes_one_up, "display's pairing proof did not match")):
        impostor = ScriptedReceiver("display", identity)
        sender = computer.start_app("sender", "--connect", "*", "--log-stats")
        impostor.accept()
        assert impostor.expect("hello")["paired"] is True
        play(impostor, identity)
        assert impostor.expect("bye")["reason"] == reason
        impostor.listen_to_the_end()
        assert not STREAM & set(impostor.heard), impostor.heard
        sender.await_log(f"session ended: {reason}")
        assert added_box() is None
        assert "admitted" not in sender.log()
        assert sender.stop() == 0
        impostor.close()
