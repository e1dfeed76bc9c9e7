"""The computer's panel as a person sees its tray: how well our icon stands out from it."""

import json
from pathlib import Path

from lab import computer, until

ITEM = Path(__file__).resolve().parent / "tray_item.py"


def luminance(red, green, blue):
    def linear(channel):
        channel /= 255
        return channel / 12.92 if channel <= 0.04045 else ((channel + 0.055) / 1.055) ** 2.4

    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue)


def contrast(first, second):
    """As the accessibility guidelines measure it: 1 for the same colour, 21 for black on white."""
    lighter, darker = sorted((luminance(*first), luminance(*second)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def panel_colour(box):
    """The colour that most of the box of the screen has."""
    return max(computer.screenshot(box=box).getcolors(1 << 24))[1]


def icon_contrast(title, panel):
    """How well the ink of the icon that our StatusNotifierItem of that title hands the panel stands out from the
    panel's colour, once the item is there."""
    pixels = until(lambda: json.loads(computer.run("/usr/bin/python3", ITEM, title)), "our icon in the panel's tray")
    ink = [pixel[:3] for pixel in pixels if pixel[3] > 128]
    mean = [sum(channel) / len(ink) for channel in zip(*ink)]
    return contrast(mean, panel_colour(panel))


# The strip along the top of the screen where the default panels of XFCE and MATE are.
TOP_PANEL = (0, 0, 1920, 20)
# What the accessibility guidelines ask of the parts of a picture that carry its meaning.
ENOUGH = 3


def icon_stands_out():
    """The icon that the computer's app hands the panel along the top stands out from it."""
    sender = computer.start_app("sender")
    seen = icon_contrast("Tavrin", TOP_PANEL)
    assert seen >= ENOUGH, f"the icon stands out from the panel only {seen:.1f} to 1"
    assert sender.stop() == 0
