# LAB_GNOME=computer
"""On a GNOME computer each key typed on the display shows its character on the display: 200 of them, each typed only
once the one before has shown, so that nothing later would bring back a picture lost on the way."""

import time
from pathlib import Path

from characters import put_characters, start_painter
from desktop import start_stream
from lab import computer, display, scenario, until

CHARACTERS = 200
WATCHER = Path(__file__).resolve().parents[2] / "status_watcher.py"


@scenario
def gnome_typed():
    computer.set_defaults(forwardMicrophone=False)
    # A desktop with a tray, so that the keys go to the painter alone.
    computer.start("/usr/bin/python3", WATCHER).await_log("^watching$")
    receiver, sender, box = start_stream()
    painter = start_painter(box, by_keys=True)
    # A headless shell has a keyboard only once the first key comes, and then loses that key.
    until(lambda: display.run("xdotool", "key", "a") or time.sleep(0.5) or "focused" in painter.log(),
          "the keyboard in the painter")
    late = put_characters(painter, CHARACTERS, lambda: display.run("xdotool", "key", "a"))
    assert not late, f"characters {late} of {CHARACTERS} did not show"
    painter.stop()
    assert sender.stop() == 0
    assert receiver.stop() == 0
