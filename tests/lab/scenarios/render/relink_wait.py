"""A lost link greys the picture under a notice while the receiver waits for the sender, then the stream closes."""

from lab import display, scenario, until
from peer import Peer, shows_stripes, start_receiver

COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255)]


def is_grey(pixel):
    return max(pixel) - min(pixel) <= 2


@scenario
def relink_wait():
    app, port = start_receiver()
    peer = Peer(display.thunderbolt, port)
    peer.hello()
    peer.show((1920, 1080), COLOURS)
    until(lambda: shows_stripes(COLOURS), "the picture")
    until(lambda: peer.expect("stats").get("shown"), "the stream to be shown")

    peer.drop()
    width, height = display.screenshot().size
    # Red and blue turn darker greys than green, each by its luma.
    greyed = ((width // 6, height // 2), (width // 2, height // 3), (width * 5 // 6, height // 2))

    def waiting():
        picture = display.screenshot()
        shades = [picture.getpixel(spot) for spot in greyed]
        return all(map(is_grey, shades)) and shades[0][0] < shades[1][0] and shades[2][0] < shades[0][0] and picture

    def noticed():
        # The notice box lies over the middle stripe, 124 points above the bottom.
        picture = waiting()
        return picture and min(max(picture.getpixel((x, height - 148))) for x in range(width // 2 - 60, width // 2)) < 80

    until(noticed, "the grey picture under the notice")
    display.screenshot("waiting")

    app.await_log("Session ended")
    until(lambda: display.screenshot().getpixel((width // 2, height // 3)) == (0, 0, 0), "the stream to close")
    assert app.running()
