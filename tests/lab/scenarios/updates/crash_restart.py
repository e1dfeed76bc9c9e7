"""A real `systemd --user` keeps the display's app running once its launch agent is installed: an app started by hand
hands itself over to the agent, which starts it again after a crash and leaves it ended after a clean quit."""

import signal
import time

import user_manager
from lab import APP, display, scenario, until

UNIT = "corvane.tavrin.service"
LOG = display.home / ".local/state/lumivar/Tavrin.log"


def waits(count):
    """Whether the log shows this many starts of the receiver that have come up."""
    return LOG.exists() and LOG.read_text().count("Waiting for a sender") >= count


@scenario
def crash_restart():
    # The agent starts the app without options, so the role is the stored one.
    display.set_defaults(role="receiver")
    user_manager.start(display, UNIT)
    display.run(APP, "--role", "receiver", "--install-agent")
    assert display.start(APP, "--role", "receiver").wait() == 0, "the agent's copy takes over"
    first = until(lambda: user_manager.main_pid(display, UNIT), "the agent to start the app")
    until(lambda: waits(1), "the agent's copy to wait for a sender")

    display.run("kill", f"-{signal.SIGSEGV.value}", first)
    second = until(lambda: (pid := user_manager.main_pid(display, UNIT)) != first and pid, "the app to start again")
    until(lambda: waits(2), "the second copy to wait for a sender")
    assert "XPC_SERVICE_NAME=corvane.tavrin" in display.run("cat", f"/proc/{second}/environ").replace("\0", " ")

    display.run("kill", f"-{signal.SIGTERM.value}", second)
    until(lambda: user_manager.state(display, UNIT) == "inactive", "the app to end")
    time.sleep(7)
    assert user_manager.main_pid(display, UNIT) is None, "a clean quit is not undone"
