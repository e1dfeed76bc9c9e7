"""The display lends its camera: a program on the computer that records the virtual camera gets the display's
picture, and the display's camera runs only while it does. A sender that has proved no key, off the cable, gets
nothing of it."""

import base64
import os
import time

from lab import BUILD, LAB, computer, display, scenario, until
from peer import Peer, advertised, start_receiver

# GStreamer scales each frame down to this, as raw RGB, so that a few seconds of them stay small.
WIDTH, HEIGHT = 320, 180
# The test camera's four quarters, left to right and top to bottom.
QUARTERS = {(WIDTH // 4, HEIGHT // 4): (255, 0, 0), (3 * WIDTH // 4, HEIGHT // 4): (0, 255, 0),
            (WIDTH // 4, 3 * HEIGHT // 4): (0, 0, 255), (3 * WIDTH // 4, 3 * HEIGHT // 4): (255, 255, 255)}
# Two codings and a scaling lie between the test picture and ours.
TOLERANCE = 48


def recorded_frame(frames=45):
    """The last of some frames that GStreamer records from the virtual camera, or None."""
    out = LAB / "camera.rgb"
    out.unlink(missing_ok=True)
    computer.run("timeout", "20", "gst-launch-1.0", "-q", "pipewiresrc", "target-object=corvane.tavrin.camera",
                 f"num-buffers={frames}", "!", "videoconvert", "!", "videoscale", "!",
                 f"video/x-raw,format=RGB,width={WIDTH},height={HEIGHT}", "!", "filesink", f"location={out}",
                 check=False)
    size = WIDTH * HEIGHT * 3
    data = out.read_bytes() if out.exists() else b""
    return data[-size:] if len(data) >= size else None


def pixel(frame, x, y):
    place = (y * WIDTH + x) * 3
    return tuple(frame[place:place + 3])


def shows_test_picture(frame):
    return frame is not None and all(
        max(abs(a - b) for a, b in zip(pixel(frame, x, y), color)) <= TOLERANCE for (x, y), color in QUARTERS.items())


def is_black(frame):
    return frame is not None and max(frame) <= 40


def untrusted_sender_gets_nothing(port, receiver, test_camera):
    until(lambda: "eth1" in advertised(), "the receiver on Ethernet")
    stranger = Peer(display.ethernet, port)
    welcome = stranger.hello(senderID="stranger", nonce=base64.b64encode(os.urandom(16)).decode(), takesCamera=True)
    # It is not even told that the display would lend one, and asking anyway gets it nothing.
    assert "lendsCamera" not in welcome, welcome
    stranger.send("cameraWanted", bytes([1]))
    receiver.await_log("Kept the camera: no pairing key or cable")
    time.sleep(1)
    assert "shown" not in test_camera.log().replace("not shown", ""), test_camera.log()
    stranger.bye()
    receiver.await_log("Session ended")


@scenario
def camera():
    test_camera = display.start(BUILD / "bin/test_camera")
    test_camera.await_log("published")
    # Off the cable and without pairing, so that a stranger gets in at all.
    display.set_defaults(cableOnly=False, pairedOnly=False)
    receiver, port = start_receiver()
    untrusted_sender_gets_nothing(port, receiver, test_camera)

    # A session asks for the display's camera only when the computer has the virtual camera, which the first launch
    # installs and starts; it outlives the app.
    first = computer.start_app("sender", "--camera", "--log-stats")
    first.await_log("camera: extension active")
    until(lambda: "corvane.tavrin.camera" in computer.run("pw-cli", "ls", "Node"), "the virtual camera in PipeWire")
    first.stop()
    sender = computer.start_app("sender", "--connect", "*", "--camera", "--log-stats")
    sender.await_log("camera: extension .* kept, the same build")
    sender.await_log("session streaming to")
    # Nothing records it yet, so the display's camera stays off.
    time.sleep(1)
    assert "an app shows" not in sender.log(), sender.log()
    assert "shown" not in test_camera.log().replace("not shown", ""), test_camera.log()

    until(lambda: shows_test_picture(recorded_frame()), "the display's camera picture on the computer")
    sender.await_log("camera: an app shows .*; asking the receiver")
    receiver.await_log("camera on: Test Camera")
    sender.await_log("camera: no app shows .*; receiver's camera off")
    receiver.await_log("camera off")
