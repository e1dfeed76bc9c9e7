"""Over a link too slow for tiles in motion, video carries the moving part, and tiles settle it sharp again."""

import time

from desktop import added_display, await_likeness, open_windows, park_pointer, windows_shown
from lab import computer, display, scenario


@scenario
def hybrid():
    computer.set_defaults(tilesOnly=False)
    display.start_app("receiver")
    sender = computer.start_app("sender", "--connect", "*", "--simulate-link", "300", "--log-stats")
    box = added_display()
    sender.await_log(r"^\[sender\] hybrid path over")

    text = open_windows(box[0], box[1])
    park_pointer()
    windows_shown(box)
    window = computer.run("xdotool", "search", "--sync", "--pid", text.pid, "--onlyvisible", "--class", "xedit").split()[0]
    for step in range(60):
        computer.run("xdotool", "windowmove", window, box[0] + 40 + step * 10, box[1] + 380 - step * 4)
        time.sleep(0.05)
    await_likeness(box, "the settled page on the display")
