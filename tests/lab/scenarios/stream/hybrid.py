"""Over a link too slow for tiles in motion, video carries the moving part, and tiles settle it sharp again."""

import time

from desktop import await_likeness, open_windows, park_pointer, start_stream, windows_shown
from lab import computer, scenario


@scenario
def hybrid():
    computer.set_defaults(tilesOnly=False)
    _, sender, box = start_stream("--simulate-link", "300")
    sender.await_log(r"^\[sender\] hybrid path over")

    text = open_windows(box[0], box[1])
    park_pointer()
    windows_shown(box)
    window = computer.run("xdotool", "search", "--sync", "--pid", text.pid, "--onlyvisible", "--class", "xedit").split()[0]
    for step in range(60):
        computer.run("xdotool", "windowmove", window, box[0] + 40 + step * 10, box[1] + 380 - step * 4)
        time.sleep(0.05)
    await_likeness(box, "the settled page on the display")
