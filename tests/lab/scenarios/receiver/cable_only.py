"""As installed, the receiver is found on the cable alone, admits only who is on it, and shows that sender's picture."""

from lab import computer, display, scenario, until
from peer import Peer, advertised, shows_stripes, start_receiver

STRIPES = [(255, 0, 0), (0, 255, 0), (0, 0, 255)]


@scenario
def cable_only():
    app, port = start_receiver()
    assert list(advertised()) == ["thunderbolt0"]
    text = advertised()["thunderbolt0"][1]
    assert '"panel=1920x1080"' in text and f'"id={display.defaults()["deviceID"]}"' in text, text

    assert Peer(display.ethernet, port).is_closed_without_a_word()
    app.await_log("Closed a connection over Ethernet: Thunderbolt cable only")

    sender = Peer(display.thunderbolt, port)
    welcome = sender.hello(name="Laptop\n[receiver] forged")
    assert welcome["panelPixels"] == {"width": 1920, "height": 1080} and "auth" not in welcome, welcome
    sender.show((1920, 1080), STRIPES)
    until(lambda: shows_stripes(STRIPES), "the picture to fill the screen")
    display.screenshot("stream")
    until(lambda: sender.expect("stats").get("shown"), "the statistics to say so")
    assert "\n[receiver] forged" not in app.log()

    stranger = Peer("127.0.0.1", port, host=display)
    stranger.send("hello")
    assert stranger.expect("bye")["reason"] == "Receiver is busy with another sender"

    computer.set_link("thunderbolt0", up=False)
    app.await_log("Session ended: Thunderbolt cable unplugged")
    until(lambda: not shows_stripes(STRIPES), "the picture to go")
    assert app.stop() == 0
