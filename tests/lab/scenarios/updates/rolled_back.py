"""A pushed build that keeps crashing within its first minute is swapped back for the build that it replaced, on its
fourth start, and refused from then on."""

import json
import signal

import builds
from lab import display, scenario, until


@scenario
def rolled_back():
    team = builds.Team("maker")
    app = display.home / "Applications/Tavrin.app"
    previous = app.parent / ".Tavrin (previous build)"
    # As the installer leaves them: the new build in place, the old one beside it, and the trial record.
    builds.make(app, 6, team)
    builds.make(previous, 5, team)
    trial = {"build": "6", "previous": "5", "app": str(app), "backup": str(previous), "launches": 0}
    display.set_defaults(ZURUpdateTrial=json.dumps(trial))

    for start in (1, 2, 3):
        receiver = display.start(app / "Contents/MacOS/Tavrin", "--role", "receiver")
        receiver.await_log(rf"Build 6 on trial, start {start} of 3: build 5 kept until it has run a minute")
        receiver.await_log(r"Build 6; takes a newer receiver")
        assert receiver.stop(signal.SIGSEGV) != 0

    receiver = display.start(app / "Contents/MacOS/Tavrin", "--role", "receiver")
    receiver.await_log(r"Build 6 did not last a minute in 3 starts: build 5 is back, and the sender's build 6 is "
                       r"refused from now on")
    assert builds.info(app)["ZURBuild"] == "5"
    assert sorted(path.name for path in app.parent.iterdir()) == ["Tavrin.app"]
    defaults = display.defaults()
    assert defaults["ZURFailedReceiverBuild"] == "6" and "ZURUpdateTrial" not in defaults

    # The rolled-back build starts again by itself, and runs as build 5.
    log = display.home / ".local/state/lumivar/Tavrin.log"
    until(lambda: log.exists() and log.read_text().count("Build 5; takes a newer receiver") == 1, "build 5 to run again")
