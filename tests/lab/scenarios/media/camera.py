"""The display lends its camera: a program on the computer that records the virtual camera gets the display's
picture, and the display's camera runs only while it does. Programs that read cameras through V4L2 reach it through
pw-v4l2, and every reader after one of them gets the picture too. A sender that has proved no key, off the cable, gets
nothing of it."""

import base64
import os
import time

from camera_frames import recorded_frame, shows_test_picture, v4l2_frame
from lab import BUILD, computer, display, scenario, until
from peer import Peer, advertised, start_receiver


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

    until(lambda: shows_test_picture(v4l2_frame()), "the display's camera picture in a V4L2 program")
    sender.await_log("camera: an app shows .*; asking the receiver")
    receiver.await_log("camera on: Test Camera")
    # A V4L2 reader used to leave every buffer of the camera counted as held, so that no later reader got a frame
    # until the idle node was suspended; these follow each other sooner than that.
    until(lambda: shows_test_picture(recorded_frame()), "the picture in a PipeWire program after a V4L2 one")
    until(lambda: shows_test_picture(v4l2_frame()), "the picture in a second V4L2 program")
    sender.await_log("camera: no app shows .*; receiver's camera off")
    receiver.await_log("camera off")
