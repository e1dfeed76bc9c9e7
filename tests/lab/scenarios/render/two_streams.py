"""Two streams in a row, each opening and closing with the wave, with the sender's pointer and a notice on top."""

import io

from pathlib import Path

from PIL import Image, ImageChops, ImageDraw

from lab import KEEP, display, scenario, until
from peer import Peer, shows_stripes, start_receiver

POINTER_AT = (0.25, 0.5)


def pointer_png():
    """A white arrow with a black rim, 24 by 32 pixels, its hot spot at its tip."""
    picture = Image.new("RGBA", (24, 32), (0, 0, 0, 0))
    ImageDraw.Draw(picture).polygon([(0, 0), (0, 28), (8, 21), (20, 20)], fill=(255, 255, 255, 255),
                                    outline=(0, 0, 0, 255))
    png = io.BytesIO()
    picture.save(png, "PNG")
    return png.getvalue()


def close(a, b, tolerance=2):
    return max(abs(x - y) for x, y in zip(a, b)) <= tolerance


def watch_the_wave(name, colours):
    """Keeps a screen on which the wave, opening from the middle or closing towards it, has reached neither end."""
    def halfway():
        picture = display.screenshot()
        middle = close(picture.getpixel((picture.width // 2, picture.height // 2)), colours[len(colours) // 2])
        corner = close(picture.getpixel((0, 0)), colours[0], tolerance=100)
        return picture if middle and not corner else None

    keep(until(halfway, f"the {name} wave halfway"), name)


def keep(picture, name):
    if KEEP:
        Path(KEEP).mkdir(parents=True, exist_ok=True)
        picture.save(Path(KEEP) / f"{name}.png")


def stream(port, number, colours):
    peer = Peer(display.thunderbolt, port)
    peer.hello(name=f"Laptop {number}")
    peer.show((1920, 1080), colours)
    watch_the_wave(f"stream{number}-opening", colours)
    until(lambda: shows_stripes(colours), "the whole picture")
    until(lambda: peer.expect("stats").get("shown"), "the stream to be shown")

    peer.cursor(pointer_png(), *POINTER_AT)
    width, height = display.screenshot().size
    x, y = int(width * POINTER_AT[0]), int(height * POINTER_AT[1])
    until(lambda: close(display.screenshot().getpixel((x + 2, y + 8)), (255, 255, 255)), "the sender's pointer")

    # The hint along the bottom passes by itself; the notice comes over a picture that is otherwise still.
    banner = (width // 2, height * 92 // 100)
    until(lambda: not close(display.screenshot().getpixel(banner), colours[1]), "the hint")
    display.screenshot(f"stream{number}-pointer-and-hint")
    until(lambda: close(display.screenshot().getpixel(banner), colours[1]), "the hint to pass")
    still = display.screenshot()
    figures = ("throughputBitsPerSecond", "jitterMs", "retransmitPercent", "captureFPS", "sentFPS", "droppedPerMinute",
               "dirtyPercent", "compressionRatio", "encodeMs", "lossyTiles", "cpuPercent", "memoryBytes", "gpuPercent")
    peer.send("senderStats", congestionNotice=True, **dict.fromkeys(figures, 0))

    def notice():
        picture = display.screenshot()
        box = ImageChops.difference(picture, still).getbbox()
        # Its box, fully faded in, over the middle stripe.
        return box and box[3] - box[1] > 24 and close(picture.getpixel(((box[0] + box[2]) // 2, box[1] + 4)),
                                                      (0, 0, 0), tolerance=80) and picture

    keep(until(notice, "the notice"), f"stream{number}-notice")

    peer.bye()
    watch_the_wave(f"stream{number}-closing", colours)
    until(lambda: (picture := display.screenshot()).getpixel((0, 0)) == picture.getpixel((960, 540)) and
          not shows_stripes(colours), "the picture to be gone")
    display.screenshot(f"stream{number}-after")


@scenario
def two_streams():
    app, port = start_receiver()
    stream(port, 1, [(255, 0, 0), (0, 255, 0), (0, 0, 255)])
    stream(port, 2, [(255, 255, 0), (255, 0, 255), (0, 255, 255)])
    assert app.running()
