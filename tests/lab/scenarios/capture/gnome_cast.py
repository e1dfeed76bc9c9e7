# LAB_GNOME=computer
"""The screen cast of a virtual monitor that GNOME adds, read as the app reads it: the first frame whole at the size
asked for, then frames only when something is drawn, each with no more than what changed; the pointer moves in the
cast's metadata without frames, and the reader stops when the cast ends."""

import re
import time
from pathlib import Path

from lab import BUILD, LAB, computer, scenario, until

SIZE = (1920, 1080)
# Long enough for a compositor at rest to have drawn something, if it were going to.
REST = 1.5
# The grid cells that a character and the frame's number touch at most.
CHARACTER_CELLS = 8


def frames(probe):
    """Each frame as (mark, rectangles, pixels); mark is None where no painted number shows."""
    found = re.findall(r"^frame \d+ (\S+) (\d+) (\d+)$", probe.log(), re.M)
    return [(None if mark == "-" else int(mark), int(parts), int(pixels)) for mark, parts, pixels in found]


@scenario
def gnome_cast():
    commands = LAB / "cast-commands"
    commands.touch()
    before = computer.monitors()
    session = computer.start("/usr/bin/python3", Path(__file__).parents[2] / "cast_session.py", commands)
    node = int(session.await_log(r"^node (\d+)$").group(1))

    # The monitor comes with the first reader, at the size that the reader asks for.
    probe = computer.start(BUILD / "bin/cast_probe", node, *SIZE, 600)
    added = until(lambda: [box for name, box in computer.monitors().items() if name not in before], "the cast monitor")
    x, y, right, bottom = added[0]
    assert (right - x, bottom - y) == SIZE, added
    until(lambda: frames(probe), "the first frame")
    assert frames(probe)[0][1:] == (1, SIZE[0] * SIZE[1]), frames(probe)
    time.sleep(REST)
    assert len(frames(probe)) == 1, frames(probe)

    # The pointer moves on the cast monitor, and no frame comes of it.
    with commands.open("a") as file:
        print("move 100 200", file=file, flush=True)
    probe.await_log(r"^cursor 100 200$")
    time.sleep(REST)
    assert len(frames(probe)) == 1, frames(probe)

    # A character at a time: frames come, each with its number, and with little more than the character and the mark.
    before = len(frames(probe))
    painter = computer.start(BUILD / "bin/wayland_probe", "paint", x, y, "type", 3, 0.5, 60)
    assert painter.wait() == 0, painter.log()
    numbers = {int(number) for number in re.findall(r"^(\d+) \d+$", painter.log(), re.M)}
    painted = max(numbers)
    until(lambda: any(mark == painted for mark, _, _ in frames(probe)), "the last typed character")
    # The window opens in the first frame that shows one of its numbers, all of the screen changed. The shell casts it
    # only at one of the painter's first commits, which under load may be the third or the fourth (12 of 135 runs, 4
    # at a time). Only frames after the painter started count: the desktop's own picture before it may read as a
    # number too, as a wallpaper's corner can.
    shown = frames(probe)[before:]
    opening = next(index for index, (mark, _, _) in enumerate(shown) if mark in numbers)
    # After it, only the character and the mark change, and each frame has a character of its own. A character whose
    # picture the next one replaced before the reader took it shows only with that one, as now and then under load.
    typed = [(mark, pixels) for mark, _, pixels in shown[opening + 1:] if mark]
    marks = [mark for mark, _ in typed]
    assert marks == sorted(set(marks)) and len(marks) >= (painted - shown[opening][0]) // 2, (painted, shown)
    assert all(pixels <= CHARACTER_CELLS * 64 * 64 for _, pixels in typed), shown

    session.stop()
    probe.await_log(r"^cast_probe: stopped: ")
    print(probe.log().splitlines()[0:2])
