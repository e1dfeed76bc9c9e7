# LAB_GNOME=computer
"""A GNOME computer gets the display's camera as on X11: the first launch installs and starts the virtual camera, and
a program that records it through PipeWire gets the display's picture while the display's camera runs only then."""

from camera_frames import recorded_frame
from lab import computer, display, scenario
from lent_camera import camera_goes_off, camera_goes_on, start_the_test_camera, stream_with_the_camera


@scenario
def gnome_camera():
    computer.set_defaults(forwardMicrophone=False)
    test_camera = start_the_test_camera()
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")

    sender = stream_with_the_camera(test_camera)
    camera_goes_on(receiver, sender, recorded_frame, "a PipeWire program")
    camera_goes_off(receiver, sender)
    assert sender.stop() == 0
    assert receiver.stop() == 0
