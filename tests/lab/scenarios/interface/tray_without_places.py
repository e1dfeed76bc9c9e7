"""Where the tray does not say where its icons are, as the StatusNotifierItem trays of XFCE, MATE and LXQt do not, the
popover that opens by itself at launch opens at the end of the panel, where trays sit, and not in the middle of the
screen where the pointer is: at the top right beside the lab's panel, which reserves no room, and at the bottom right
once a panel reserves room along the bottom."""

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


def work_area():
    """The box (left, top, right, bottom) that the panels leave free."""
    x, y, width, height = map(int, re.search(r"= (\d+), (\d+), (\d+), (\d+)",
                                             computer.run("xprop", "-root", "_NET_WORKAREA")).groups())
    return x, y, x + width, y + height


def reserve_bottom(pixels):
    """Has the lab's panel reserve room along the bottom of the screen, as a panel there does."""
    panel = computer.run("xdotool", "search", "--name", "^panel$").split()[0]
    strut = [0, 0, 0, pixels, 0, 0, 0, 0, 0, 0, 0, 1919]
    computer.run("xprop", "-id", panel, "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set", "_NET_WM_STRUT_PARTIAL",
                 ",".join(map(str, strut)))
    until(lambda: work_area()[3] == 1080 - pixels, "the work area to leave the room")


def opened_by_itself():
    computer.run("xdotool", "mousemove", "960", "540")
    sender = computer.start_app("sender", "--log-stats")
    sender.await_log("setup: microphone missing; the menu opens")
    box = until(popover, "the popover to open by itself")
    assert sender.stop() == 0
    return box


@scenario
def tray_without_places():
    log = start_watcher()
    computer.set_defaults(cableOnly=False, forwardMicrophone=True, forwardCamera=True)
    box = opened_by_itself()
    assert "RegisterStatusNotifierItem" in log.read_text(), "the status item went to the watcher"
    top = work_area()[1]
    assert box[2] == 1920 - GAP and top + GAP <= box[1] <= top + GAP + 1, (box, top)

    reserve_bottom(40)
    box = opened_by_itself()
    assert box[2] == 1920 - GAP and box[3] == 1080 - 40 - GAP, box
