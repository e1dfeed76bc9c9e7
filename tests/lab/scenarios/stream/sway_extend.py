"""On a sway computer the app adds an output to the right of sway's own, the display shows what sway draws there, and
the output goes again when the app quits and when it is killed."""
# LAB_SWAY=computer

import json
import signal

from lab import computer, display, scenario, until


def outputs():
    return {output["name"]: output["rect"] for output in json.loads(computer.run("swaymsg", "-r", "-t", "get_outputs"))}


def centre():
    shot = display.screenshot()
    return shot.getpixel((shot.width // 2, shot.height // 2))


def streams(sender, colour):
    """Waits for the stream and the output that it added, paints that output, and waits for the display to show it."""
    sender.await_log("session streaming to display over thunderbolt0")
    ours = until(lambda: next((name for name in outputs() if name != "HEADLESS-1"), None), "an output of ours")
    assert outputs()[ours]["x"] == outputs()["HEADLESS-1"]["width"], outputs()
    background = computer.start("swaybg", "-o", ours, "-m", "solid_color", "-c", colour)
    wanted = tuple(int(colour[at : at + 2], 16) for at in (1, 3, 5))
    # The tiles' blocks may round a channel by a step or two.
    until(lambda: all(abs(a - b) <= 4 for a, b in zip(centre(), wanted)), lambda: f"{colour} on the display, not {centre()}")
    return ours, background


@scenario
def sway_extend():
    receiver = display.start_app("receiver")
    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    ours, background = streams(sender, "#336699")
    sender.stop()
    until(lambda: ours not in outputs(), "the output to go when the app quits")
    background.stop()

    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    ours, background = streams(sender, "#993333")
    sender.stop(signal.SIGKILL)
    until(lambda: ours not in outputs(), "the output to go when the app is killed")
    background.stop()
    receiver.stop()
