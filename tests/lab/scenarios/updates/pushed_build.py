"""A sender that carries a newer receiver pushes it over the cable; the receiver installs it, restarts into it and puts
it on trial. A build that it cannot trust is refused, and the app stays as it was."""

import builds
from lab import computer, display, scenario, until


@scenario
def pushed_build():
    team = builds.Team("maker")
    installed = builds.make(display.home / "Applications/Tavrin.app", 5, team)
    receiver = display.start(installed / "Contents/MacOS/Tavrin", "--role", "receiver")
    receiver.await_log(r"Build 5; takes a newer receiver from the sender over the cable")

    # Signed by a team of the same name under another root: refused, and the receiver runs on as build 5.
    impostor = builds.make(computer.home / "impostor/Tavrin.app", 6, team, signer=builds.Team("impostor"))
    sender = computer.start(impostor / "Contents/MacOS/Tavrin", "--role", "sender", "--connect", "*", "--log-stats")
    sender.await_log(r"receiver update: .* has build 5; sending build 6 over")
    sender.await_log(r"receiver update: .* refused it: signature check failed \(5\)")
    receiver.await_log(r"Refused an update from the sender: signature check failed \(5\)")
    assert sender.stop() == 0
    assert builds.info(installed)["ZURBuild"] == "5"
    assert sorted(path.name for path in installed.parent.iterdir()) == ["Tavrin.app"]

    # A refusal holds updates off for a while, and a sender offers a build once per run: both start afresh.
    assert receiver.stop() == 0
    receiver = display.start(installed / "Contents/MacOS/Tavrin", "--role", "receiver")
    receiver.await_log(r"Build 5; takes a newer receiver")
    newer = builds.make(computer.home / "newer/Tavrin.app", 6, team)
    sender = computer.start(newer / "Contents/MacOS/Tavrin", "--role", "sender", "--connect", "*", "--log-stats")
    sender.await_log(r"receiver update: .* installed build 6 and restarts")
    receiver.await_log(r"Updated from build 5 to 6 by the sender; restarting")
    assert receiver.wait() == 0
    assert builds.info(installed)["ZURBuild"] == "6"
    assert builds.info(installed.parent / ".Tavrin (previous build)")["ZURBuild"] == "5"

    # The restarted app logs to the receiver's log file, and has the new build on trial.
    log = display.home / ".local/state/lumivar/Tavrin.log"
    until(lambda: log.exists() and "Build 6 on trial, start 1 of 3: build 5 kept" in log.read_text(),
          "the new build to start on trial")
    until(lambda: "Build 6; takes a newer receiver" in log.read_text(), "the new build to listen for updates")
    assert sender.stop() == 0
