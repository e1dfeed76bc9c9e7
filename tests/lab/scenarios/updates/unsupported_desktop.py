"""Where a role cannot run, it says why in one line and ends with a status after which its launch agent leaves it
ended: with no display at all (a text console, a login over SSH), with an X display that no longer answers (its
session has ended), and under a Wayland desktop other than GNOME (Weston here). It adds no display anywhere."""

import time

import user_manager
from lab import APP, display, scenario, until

UNIT = "corvane.tavrin.service"
LOG = display.home / ".local/state/lumivar/Tavrin.log"
UNAVAILABLE = 69
NO_DESKTOP = "launch: there is no desktop here (DISPLAY and WAYLAND_DISPLAY are unset); start the app from within a "
# No X server of this host has the number.
SILENT = ":7"
SILENT_X = f"launch: the X display {SILENT} does not answer: its desktop session has ended, or DISPLAY names another; "
OTHER_WAYLAND = "launch: this Wayland desktop offers no way to add a display, read the screen or post input; log in to "
WESTON = "wayland-9"
# The sessions, as the environment of a program started in them tells them.
SESSIONS = {
    NO_DESKTOP: {"DISPLAY": ""},
    SILENT_X: {"DISPLAY": SILENT},
    OTHER_WAYLAND: {"DISPLAY": "", "WAYLAND_DISPLAY": WESTON, "XDG_SESSION_TYPE": "wayland"},
}
# More than the agent's pause before it starts a failed app again.
AFTER_THROTTLE = 7


def ends_unavailable(app, role, line):
    """Checks that the app ended as one that cannot run here, saying so in its last line. Answers its lines."""
    assert app.wait() == UNAVAILABLE, app.log()
    lines = app.log().splitlines()
    assert lines and lines[-1].startswith(f"[{role}] {line}"), lines
    return lines


def by_hand():
    monitors = display.monitors()
    for line, session in SESSIONS.items():
        for role in ("sender", "receiver"):
            # Before anything else: no move offer, no migration, no toolkit.
            assert len(ends_unavailable(display.start(APP, "--role", role, **session), role, line)) == 1
    assert display.monitors() == monitors


def by_the_agent():
    """At login on Weston the agent starts the app once, and not again."""
    user_manager.start(display, UNIT)
    user_manager.systemctl(display, "unset-environment", "DISPLAY")
    user_manager.systemctl(display, "set-environment", f"WAYLAND_DISPLAY={WESTON}", "XDG_SESSION_TYPE=wayland")
    for starts, role in enumerate(("receiver", "sender"), 1):
        display.set_defaults(role=role)
        display.run(APP, "--install-agent")
        user_manager.systemctl(display, "daemon-reload")
        user_manager.systemctl(display, "start", UNIT)
        until(lambda: user_manager.state(display, UNIT) == "failed", f"the {role} to end")
        time.sleep(AFTER_THROTTLE)
        facts = user_manager.systemctl(display, "show", "--property=ExecMainStatus,NRestarts,ActiveState", UNIT)
        assert facts.split() == [f"NRestarts=0", f"ExecMainStatus={UNAVAILABLE}", "ActiveState=failed"], facts
        assert LOG.read_text().count(OTHER_WAYLAND) == starts, LOG.read_text()
        user_manager.systemctl(display, "reset-failed", UNIT)


@scenario
def unsupported_desktop():
    display.start("weston", "--backend=headless-backend.so", f"--socket={WESTON}", "--idle-time=0")
    socket = f"$XDG_RUNTIME_DIR/{WESTON}"
    until(lambda: display.run("sh", "-c", f"test -S {socket} && echo up", check=False).strip() == "up", "Weston")
    by_hand()
    by_the_agent()
