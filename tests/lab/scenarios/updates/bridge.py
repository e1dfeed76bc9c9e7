"""A stand-alone receiver that carries its successor installs it a minute after it starts, gives it the display role
and opens it."""

import builds
from lab import LAB, display, scenario, until


@scenario
def bridge():
    team = builds.Team("maker")
    successor = builds.make(LAB / "made/Tavrin.app", 7, team)
    carried = builds.zip_bundle(successor, LAB / "Tavrin.zip")
    bridge = builds.make(display.home / "Downloads/Lumivar Receiver.app", 7, team, source=builds.RECEIVER,
                         resources=[carried], ZURSuccessorName="Tavrin", ZURSuccessorID="corvane.tavrin",
                         ZURSuccessorBuild="7")

    running = display.start(bridge / "Contents/MacOS/LumivarReceiver")
    installed = display.home / ".local/opt/Tavrin.app"
    running.await_log(r"Waiting for a sender")
    until(lambda: f"Bridge: Tavrin build 7 installed in {installed.parent}; opening it" in running.log(),
          "the successor to be installed", seconds=150)
    assert builds.info(installed)["ZURBuild"] == "7"
    assert sorted(path.name for path in installed.parent.iterdir()) == ["Tavrin.app"]
    # The line comes first; the role and the desktop entry follow, before the successor is opened.
    until(lambda: display.defaults("corvane.tavrin").get("role") == "receiver", "the successor's role")
    assert (display.home / ".local/share/applications/corvane.tavrin.desktop").exists()

    # The successor runs as a display of its own.
    log = display.home / ".local/state/lumivar/Tavrin.log"
    until(lambda: log.exists() and "[receiver]" in log.read_text(), "the successor to start as a receiver")
    assert running.stop() == 0
