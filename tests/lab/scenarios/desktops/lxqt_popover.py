"""LXQt's taskbar lists every window that does not ask to be left out, tool windows too: the popover, which opens by
itself at launch while setup is missing, asks to be left out of the taskbar and the pager, and stays above."""
# LAB_DESKTOP=lxqt

from lab import computer, scenario, until
from popover import popover
from windows import states, window_of


@scenario
def lxqt_popover():
    sender = computer.start_app("sender", "--log-stats")
    sender.await_log("the menu opens")
    until(popover, "the popover to open by itself")
    shown = states(window_of("^Tavrin$"))
    assert {"SKIP_TASKBAR", "SKIP_PAGER", "ABOVE"} <= shown, shown
    assert sender.stop() == 0
