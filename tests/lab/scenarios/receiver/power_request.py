"""The receiver keeps itself awake, and goes to sleep at the word of a trusted sender only."""

from lab import display, scenario, until
from peer import Peer, start_receiver


def ask_for_sleep(peer):
    peer.hello()
    peer.show((1920, 1080), [(255, 255, 255)])
    until(lambda: peer.expect("stats").get("shown"), "the stream to be shown")
    peer.bye(power="sleep")


@scenario
def power_request():
    app, port = start_receiver()
    assert 'Inhibit "idle"' in display.logind_calls(), display.logind_calls()

    # Let in without a key, but not on the cable.
    ask_for_sleep(Peer("127.0.0.1", port, host=display))
    app.await_log("Ignored sleep request: no pairing key or cable")
    app.await_log("After the session: sleepDisplay$")
    assert "Suspend" not in display.logind_calls()

    ask_for_sleep(Peer(display.thunderbolt, port))
    until(lambda: "Suspend" in display.logind_calls(), "logind to be asked for sleep")
