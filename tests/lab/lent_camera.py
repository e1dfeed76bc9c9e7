"""The display's camera lent to the computer: the first launch installs and starts the virtual camera, and a program
that records it gets the display's picture while the display's camera runs only then."""

import base64
import os
import time

from camera_frames import shows_test_picture
from lab import BUILD, computer, display, until
from peer import Peer, advertised

CAMERA = "corvane.tavrin.camera"


def start_the_test_camera():
    test_camera = display.start(BUILD / "bin/test_camera")
    test_camera.await_log("published")
    return test_camera


def _shown(test_camera):
    return "shown" in test_camera.log().replace("not shown", "")


def untrusted_sender_gets_nothing(port, receiver, test_camera):
    """A sender that has proved no key, off the cable, gets nothing of the camera."""
    until(lambda: "eth1" in advertised(), "the receiver on Ethernet")
    stranger = Peer(display.ethernet, port)
    welcome = stranger.hello(senderID="stranger", nonce=base64.b64encode(os.urandom(16)).decode(), takesCamera=True)
    # It is not even told that the display would lend one, and asking anyway gets it nothing.
    assert "lendsCamera" not in welcome, welcome
    stranger.send("cameraWanted", bytes([1]))
    receiver.await_log("Kept the camera: no pairing key or cable")
    time.sleep(1)
    assert not _shown(test_camera), test_camera.log()
    stranger.bye()
    receiver.await_log("Session ended")


def stream_with_the_camera(test_camera):
    """Starts a sender whose session takes the display's camera. A session asks for it only when the computer has the
    virtual camera, which the first launch installs and starts; it outlives the app. Nothing records it yet, so the
    display's camera stays off. Answers the sender."""
    first = computer.start_app("sender", "--camera", "--log-stats")
    first.await_log("camera: extension active")
    until(lambda: CAMERA in computer.run("pw-cli", "ls", "Node"), "the virtual camera in PipeWire")
    first.stop()
    sender = computer.start_app("sender", "--connect", "*", "--camera", "--log-stats")
    sender.await_log("camera: extension .* kept, the same build")
    sender.await_log("session streaming to display over thunderbolt0")
    time.sleep(1)
    assert "an app shows" not in sender.log(), sender.log()
    assert not _shown(test_camera), test_camera.log()
    return sender


def camera_goes_on(receiver, sender, frame, reader):
    """The display's picture reaches the first program that records the virtual camera, `frame` of `reader`, and the
    display's camera goes on for it."""
    until(lambda: shows_test_picture(frame()), f"the display's camera picture in {reader}")
    sender.await_log("camera: an app shows .*; asking the receiver")
    receiver.await_log("camera on: Test Camera")


def camera_goes_off(receiver, sender):
    """Once nobody records the virtual camera the display's goes off."""
    sender.await_log("camera: no app shows .*; receiver's camera off")
    receiver.await_log("camera off")
