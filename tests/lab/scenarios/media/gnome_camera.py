# LAB_GNOME=computer
"""A GNOME computer gets the display's camera as on X11: the first launch installs and starts the virtual camera, and
a program that records it through PipeWire gets the display's picture while the display's camera runs only then."""

import time

from camera_frames import recorded_frame, shows_test_picture
from lab import BUILD, computer, display, scenario, until

CAMERA = "corvane.tavrin.camera"


@scenario
def gnome_camera():
    computer.set_defaults(forwardMicrophone=False)
    test_camera = display.start(BUILD / "bin/test_camera")
    test_camera.await_log("published")
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")

    first = computer.start_app("sender", "--camera", "--log-stats")
    first.await_log("camera: extension active")
    until(lambda: CAMERA in computer.run("pw-cli", "ls", "Node"), "the virtual camera in PipeWire")
    first.stop()
    sender = computer.start_app("sender", "--connect", "*", "--camera", "--log-stats")
    sender.await_log("camera: extension .* kept, the same build")
    sender.await_log("session streaming to display over thunderbolt0")
    time.sleep(1)
    assert "an app shows" not in sender.log(), sender.log()
    assert "shown" not in test_camera.log().replace("not shown", ""), test_camera.log()

    until(lambda: shows_test_picture(recorded_frame()), "the display's camera picture in a PipeWire program")
    sender.await_log("camera: an app shows .*; asking the receiver")
    receiver.await_log("camera on: Test Camera")
    sender.await_log("camera: no app shows .*; receiver's camera off")
    receiver.await_log("camera off")
    assert sender.stop() == 0
    assert receiver.stop() == 0
