"""The computer role takes over the earlier product's settings once, at its first ordinary launch, and a one-off
launch leaves them alone."""

from lab import computer, scenario

EARLIER = "merivox.lumivar.sender"


@scenario
def launch():
    computer.set_defaults(EARLIER, displayRole="mirror", ZURBuild="1")
    one_off = computer.start_app("sender", "--connect", "nobody")
    one_off.await_log("input from the receiver")
    assert one_off.stop() == 0
    assert "ZURMovedFrom" not in computer.defaults()

    app = computer.start_app("sender")
    app.await_log("move: 1 settings copied from merivox.lumivar.sender: displayRole")
    app.await_log("input from the receiver")
    assert app.stop() == 0
    moved = computer.defaults()
    assert moved["ZURMovedFrom"] == EARLIER and moved["displayRole"] == "mirror" and "ZURBuild" not in moved, moved
