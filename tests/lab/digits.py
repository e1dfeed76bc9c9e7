"""Reads the digits of a pairing code off a screenshot, as the person in front of the display would.

The code is drawn big and bold in DejaVu Sans, which is the lab desktop's sans-serif font, so each digit is matched
against that font's own glyphs; no text recognition program is needed for ten shapes.
"""

from functools import cache

import numpy
from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SHAPE = (24, 36)
# The panel that shows the code, in the middle of a 1920 by 1080 screen.
CODE_PANEL = (650, 395, 1270, 685)


def _bright(picture):
    pixels = numpy.asarray(picture.convert("L"), numpy.float32)
    return pixels > 160


def _runs(profile):
    """The (start, end) of each run of true values."""
    runs, start = [], None
    for index, value in enumerate([*profile, False]):
        if value and start is None:
            start = index
        elif not value and start is not None:
            runs.append((start, index))
            start = None
    return runs


def _normalised(mask):
    rows, columns = numpy.nonzero(mask)
    box = mask[rows.min():rows.max() + 1, columns.min():columns.max() + 1]
    return numpy.asarray(Image.fromarray(box.astype(numpy.uint8) * 255).resize(SHAPE), numpy.float32) / 255


@cache
def _glyphs():
    font = ImageFont.truetype(FONT, 72)
    glyphs = {}
    for digit in "0123456789":
        picture = Image.new("L", (100, 120))
        ImageDraw.Draw(picture).text((10, 10), digit, fill=255, font=font)
        glyphs[digit] = _normalised(numpy.asarray(picture) > 160)
    return glyphs


def read_code(picture, length=6):
    """The digits of the tallest line of bright text in the picture; none unless it holds `length` of them."""
    bright = _bright(picture)
    lines = _runs(bright.any(axis=1))
    if not lines:
        return None
    top, bottom = max(lines, key=lambda line: line[1] - line[0])
    band = bright[top:bottom]
    shapes = [_normalised(band[:, start:end]) for start, end in _runs(band.any(axis=0))]
    if len(shapes) != length:
        return None
    return "".join(min(_glyphs(), key=lambda digit: numpy.abs(_glyphs()[digit] - shape).sum()) for shape in shapes)


def code_on(host):
    """The pairing code that the host's screen shows, or none."""
    return read_code(host.screenshot(box=CODE_PANEL))


def wrong(code):
    """A code of the same length that differs in every digit."""
    return "".join(str((int(digit) + 1) % 10) for digit in code)
