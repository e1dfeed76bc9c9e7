"""Where the tray does not say where its icons are, as the StatusNotifierItem trays of XFCE, MATE and LXQt do not, the
popover that opens by itself at launch opens at the end of the panel, where trays sit: here, under the lab's panel
along the top, at the right, and not in the middle of the screen where the pointer is."""

import re

from lab import computer, scenario, until
from popover import popover

WATCHER = "org.kde.StatusNotifierWatcher"
# What the popover keeps between itself and the panel and the screen's edge.
GAP = 6


def mock(method, *arguments):
    return computer.run("gdbus", "call", "--session", "--dest", WATCHER, "--object-path", "/StatusNotifierWatcher",
                        "--method", f"org.freedesktop.DBus.Mock.{method}", *arguments)


def start_watcher():
    """A stand-in for the desktop's StatusNotifierItem host, which makes the toolkit use that kind of tray; answers
    the file where it logs what it is asked."""
    log = computer.home / "watcher.log"
    computer.start("/usr/bin/python3", "-m", "dbusmock", "--session", "-l", log, WATCHER, "/StatusNotifierWatcher",
                   WATCHER)
    until(lambda: computer.run("gdbus", "introspect", "--session", "--dest", WATCHER, "--object-path",
                               "/StatusNotifierWatcher", check=False), "the watcher")
    mock("AddProperty", WATCHER, "IsStatusNotifierHostRegistered", "<true>")
    mock("AddProperty", WATCHER, "ProtocolVersion", "<0>")
    mock("AddProperty", WATCHER, "RegisteredStatusNotifierItems", "<@as []>")
    mock("AddMethod", WATCHER, "RegisterStatusNotifierItem", "s", "", "")
    return log


def work_area_top():
    return int(re.search(r"= \d+, (\d+),", computer.run("xprop", "-root", "_NET_WORKAREA")).group(1))


@scenario
def tray_without_places():
    log = start_watcher()
    computer.run("xdotool", "mousemove", "960", "540")
    computer.set_defaults(cableOnly=False, forwardMicrophone=True, forwardCamera=True)
    sender = computer.start_app("sender", "--log-stats")
    sender.await_log("setup: microphone missing; the menu opens")
    box = until(popover, "the popover to open by itself")
    until(lambda: "RegisterStatusNotifierItem" in log.read_text(), "the status item to register with the watcher")
    top = work_area_top()
    assert box[2] == 1920 - GAP and top + GAP <= box[1] <= top + GAP + 1, (box, top)
    assert sender.stop() == 0
