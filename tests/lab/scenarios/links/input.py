"""What a person does with the display's keyboard and mouse reaches a window on the computer: text with Shift and
Control, a held key, a click, a drag and the scroll wheel. Control and an arrow, which the display names as the way
out, stay on the display."""

import time

from desktop import start_stream
from lab import computer, display, scenario, until
from reader import EventReader

# Long beyond the round trip of an event that would have been played.
QUIET = 3
# How long a key is held, and how both desktops repeat one (xset's defaults).
HOLD = 2
REPEAT_DELAY, REPEAT_RATE = 0.66, 25


@scenario
def input():
    # This lab installs no microphone driver, for which the popover would open by itself and take the keyboard.
    computer.set_defaults(forwardMicrophone=False)
    _, sender, box = start_stream()
    reader = EventReader(computer, box[0] + 200, box[1] + 200)

    # The computer's own mouse puts the pointer on the window; the display's then goes on from there.
    computer.run("xdotool", "mousemove", box[0] + 400, box[1] + 350)
    display.run("xdotool", "click", "1")
    until(lambda: reader.presses() == [1], "the click in the window")

    display.run("xdotool", "type", "--delay", "60", "Hi There")
    display.run("xdotool", "key", "--delay", "60", "ctrl+c")
    until(lambda: reader.text() == "Hi There^c", lambda: f"the typing in the window, not {reader.text()!r}")
    assert not reader.keys_held(), "every key that went down came up again"

    # A held key repeats as the computer's own keyboard would, and not as well by the display's repeats.
    held = time.monotonic()
    display.run("xdotool", "keydown", "a")
    time.sleep(HOLD)
    display.run("xdotool", "keyup", "a")
    held = time.monotonic() - held
    until(lambda: not reader.keys_held(), "the key to come up")
    repeats = reader.text().count("a") - 1
    assert 0 < repeats < 1.5 * (held - REPEAT_DELAY) * REPEAT_RATE + 2, (repeats, held)

    display.run("xdotool", "mousedown", "1")
    for _ in range(5):
        display.run("xdotool", "mousemove_relative", "--", "20", "10")
    display.run("xdotool", "mouseup", "1")
    until(lambda: reader.dragged(), "a drag with the button held")

    display.run("xdotool", "click", "5")
    display.run("xdotool", "click", "4")
    # The wheel is buttons 4 (up) and 5 (down) on both desktops, however many notches one turn makes.
    until(lambda: 4 in reader.presses(), "the wheel turned up")
    turns = [button for button in reader.presses() if button != 1]
    assert set(turns) == {4, 5} and turns.index(4) > max(i for i, b in enumerate(turns) if b == 5), turns
    display.screenshot("input")

    # The way out that the display's banner names is the display's own, and after it the keyboard is too.
    display.run("xdotool", "key", "ctrl+Right")
    display.run("xdotool", "type", "--delay", "60", "zz")
    time.sleep(QUIET)
    assert reader.text().startswith("Hi There^c") and "z" not in reader.text(), reader.text()
    display.screenshot("left")
    assert sender.stop() == 0
