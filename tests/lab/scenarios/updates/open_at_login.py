"""A desktop whose session never starts graphical-session.target, as XFCE, MATE, LXQt and Cinnamon do, opens the
display's app at login all the same: its session manager runs the app's autostart entry, whose copy hands the app to
the launch agent. One copy runs, and a crash is still followed by a restart. A session that starts the target as well,
as GNOME's does, still gets one copy. The log that the agent's unit writes to is the user's alone."""

import os
import signal

import user_manager
from lab import APP, display, processes, scenario, until

UNIT = "corvane.tavrin.service"
ENTRY = display.home / ".config/autostart/corvane.tavrin.desktop"
LOG = display.home / ".local/state/lumivar/Tavrin.log"


def copies():
    """The processes of the app, however they were started."""
    program = os.path.realpath(APP)
    return processes(lambda process: os.readlink(process / "exe") == program)


def waits(count):
    """Whether the log shows this many starts of the receiver that have come up."""
    return LOG.exists() and LOG.read_text().count("Waiting for a sender") >= count


@scenario
def open_at_login():
    display.set_defaults(role="receiver")
    user_manager.start(display, UNIT)
    display.run(APP, "--role", "receiver", "--install-agent")
    assert ENTRY.exists() and not (display.home / ".config/systemd/user/graphical-session.target.wants").exists()

    user_manager.log_in(display, XDG_SESSION_TYPE="x11", XDG_CURRENT_DESKTOP="XFCE")
    first = until(lambda: user_manager.main_pid(display, UNIT), "the agent to start the app")
    # What the session says of itself goes with the app to the agent, whose manager need not know it.
    told = user_manager.systemctl(display, "show-environment").split()
    assert {"XDG_SESSION_TYPE=x11", "XDG_CURRENT_DESKTOP=XFCE"} <= set(told), told
    until(lambda: waits(1), "the agent's copy to wait for a sender")
    until(lambda: copies() == [first], "the entry's copy to leave the app to the agent's")
    assert user_manager.state(display, "graphical-session.target") == "inactive"

    display.run("kill", f"-{signal.SIGSEGV.value}", first)
    # The unit appends the app's output to the log, so the service manager makes the file anew, open to everyone, and
    # the app keeps it to its owner.
    LOG.unlink()
    second = until(lambda: (pid := user_manager.main_pid(display, UNIT)) != first and pid, "the app to start again")
    until(lambda: waits(1), "the second copy to wait for a sender")
    assert LOG.stat().st_mode & 0o777 == 0o600, oct(LOG.stat().st_mode)
    assert copies() == [second]
    display.run("kill", f"-{signal.SIGTERM.value}", second)
    until(lambda: user_manager.state(display, UNIT) == "inactive", "the app to end")

    user_manager.systemctl(display, "start", "graphical-session.target")
    user_manager.log_in(display)
    third = until(lambda: user_manager.main_pid(display, UNIT), "the agent to start the app again at login")
    until(lambda: waits(2), "the third copy to wait for a sender")
    until(lambda: copies() == [third], "one copy of the app")
