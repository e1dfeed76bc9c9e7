"""The demonstration of scripts/demo: a desktop with real windows, extended onto the display with default settings."""

import os
import re
import sys
import time
from pathlib import Path

from PIL import Image

from desktop import added_display, await_likeness, open_windows, windows_shown
from lab import computer, display, until

FOLDER = Path(os.environ["DEMO"])
STATISTICS = re.compile(r"^\[sender\] fps .*$", re.M)


def say(text):
    print(f"demo: {text}", flush=True)


def side_by_side(left, right, width=1600):
    """Both screens in one picture, as wide as the README shows it."""
    height = max(left.height, right.height)
    both = Image.new("RGB", (left.width + 40 + right.width, height), (255, 255, 255))
    both.paste(left, (0, 0))
    both.paste(right, (left.width + 40, 0))
    return both.resize((width, round(both.height * width / both.width)), Image.LANCZOS)


def demo():
    computer.run("xsetroot", "-solid", "#2f4f6f")
    receiver = display.start_app("receiver")
    say("the display waits for a computer; the computer connects to the first display that it finds")
    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    box = added_display()
    say(f"the computer's desktop has a new display at {box[0]},{box[1]}; opening a clock, a logo and a page there")
    open_windows(box[0], box[1])
    computer.run("xdotool", "mousemove", box[0] + 900, box[1] + 200)
    windows_shown(box)
    try:
        likeness = await_likeness(box, "the desktop on the display")
        say(f"the display shows the added display, {likeness:.1f} dB alike")
    finally:
        time.sleep(4)
        for line in STATISTICS.findall(sender.log()):
            print(line)
        computer.screenshot().save(FOLDER / "computer.png")
        display.screenshot().save(FOLDER / "display.png")
        side_by_side(computer.screenshot(box=box), display.screenshot()).save(FOLDER / "both.png")
        say(f"saved computer.png, display.png and both.png in {FOLDER}")
        sender.stop()
        receiver.stop()
        until(lambda: not computer.monitors().get("Tavrin: display"), "the added display to go")
        say("the computer quit, and its added display went with it")


if __name__ == "__main__":
    try:
        demo()
    except Exception as error:
        say(f"failed: {error}; the logs are in {FOLDER}")
        for process in Path(os.environ["LAB"]).glob("*.log"):
            (FOLDER / process.name).write_text(process.read_text(errors="replace"))
        sys.exit(1)
