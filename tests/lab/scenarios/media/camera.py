"""The display lends its camera: a program on the computer that records the virtual camera gets the display's
picture, and the display's camera runs only while it does. Programs that read cameras through V4L2 reach it through
pw-v4l2, and every reader after one of them gets the picture too. A sender that has proved no key, off the cable, gets
nothing of it."""

from camera_frames import recorded_frame, shows_test_picture, v4l2_frame
from lab import display, scenario, until
from lent_camera import (camera_goes_off, camera_goes_on, start_the_test_camera, stream_with_the_camera,
                         untrusted_sender_gets_nothing)
from peer import start_receiver


@scenario
def camera():
    test_camera = start_the_test_camera()
    # Off the cable and without pairing, so that a stranger gets in at all.
    display.set_defaults(cableOnly=False, pairedOnly=False)
    receiver, port = start_receiver()
    untrusted_sender_gets_nothing(port, receiver, test_camera)

    sender = stream_with_the_camera(test_camera)
    camera_goes_on(receiver, sender, v4l2_frame, "a V4L2 program")
    # A V4L2 reader used to leave every buffer of the camera counted as held, so that no later reader got a frame
    # until the idle node was suspended; these follow each other sooner than that.
    until(lambda: shows_test_picture(recorded_frame()), "the picture in a PipeWire program after a V4L2 one")
    until(lambda: shows_test_picture(v4l2_frame()), "the picture in a second V4L2 program")
    camera_goes_off(receiver, sender)
