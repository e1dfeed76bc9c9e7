"""A sender on the cable edits the settings; one that the stream depends on has it connect again."""

from lab import display, scenario, until
from peer import Peer, shows_stripes, start_receiver


def connect(port, stripes):
    sender = Peer(display.thunderbolt, port)
    sender.hello(readsOptions=True)
    options = sender.expect("receiverOptions")
    sender.show((1920, 1080), stripes)
    until(lambda: shows_stripes(stripes), "the picture")
    return sender, options


@scenario
def settings_from_sender():
    app, port = start_receiver()
    sender, options = connect(port, [(255, 255, 0)])
    assert options["editable"] and options["presentation"] == "space" and len(options["screens"]) == 1, options

    sender.send("setReceiverOptions", hud=True, onDisconnect="showDesktop", presentation="space")
    until(lambda: (now := sender.expect("receiverOptions"))["hud"] and now["onDisconnect"] == "showDesktop", "the echo")
    sender.send("setReceiverOptions", hud=False, presentation="cover")
    assert sender.expect("bye") == {"reason": "Applying the new settings", "pause": False, "relink": True, "reopen": True}
    app.await_log("Session ended")

    sender, options = connect(port, [(0, 255, 255)])
    assert options["presentation"] == display.defaults()["presentation"] == "cover"
    sender.bye()
    until(lambda: display.screenshot().getpixel((960, 540)) != (0, 255, 255), "the picture to go")
    assert "After the session" not in app.log()
