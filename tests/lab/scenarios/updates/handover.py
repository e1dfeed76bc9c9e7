"""A computer app that carries the bridge finds a receiver of the earlier product on the cable, outside any session,
asks it for its build, and sends it the bridge, which it installs and restarts into; a receiver that has the bridge
already is left alone."""

import builds
from lab import LAB, computer, display, scenario


@scenario
def handover():
    team = builds.Team("maker")
    successor = builds.zip_bundle(builds.make(LAB / "made/Tavrin.app", 7, team), LAB / "Tavrin.zip")
    bridge = builds.make(LAB / "made/Lumivar Receiver.app", 2, team, source=builds.RECEIVER, resources=[successor],
                         ZURSuccessorName="Tavrin", ZURSuccessorID="corvane.tavrin", ZURSuccessorBuild="7")
    carried = builds.zip_bundle(bridge, LAB / "Lumivar Receiver.zip")
    app = builds.make(LAB / "computer/Tavrin.app", 7, team, resources=[carried], ZURBridgeBuild="2")

    earlier = builds.make(display.home / "Applications/Lumivar Receiver.app", 1, team, source=builds.RECEIVER)
    receiver = display.start(earlier / "Contents/MacOS/LumivarReceiver")
    receiver.await_log("Waiting for a sender")
    sender = computer.start(app / "Contents/MacOS/Tavrin", "--role", "sender", "--log-stats")
    sender.await_log(r"receiver handover: looking for Lumivar receivers on the cable \(bridge build 2\)")
    sender.await_log(r"receiver handover: display runs Lumivar Receiver build 1; sending the bridge, build 2, over "
                     r"thunderbolt0")
    sender.await_log(r"receiver update: display installed build 2 and restarts")
    receiver.await_log(r"Updated from build 1 to 2 by the sender; restarting")
    assert receiver.wait() == 0
    assert builds.info(earlier)["ZURBuild"] == "2"
    assert sender.stop() == 0

    # A computer app that starts afresh asks again, and finds the bridge there already.
    sender = computer.start(app / "Contents/MacOS/Tavrin", "--role", "sender", "--log-stats")
    sender.await_log(r"receiver handover: display takes no bridge \(build 2\)")
    assert sender.stop() == 0
