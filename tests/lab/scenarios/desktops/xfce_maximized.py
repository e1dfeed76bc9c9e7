"""On XFCE a maximised window on the added display comes back maximised to the main one when the display goes, filling
the room that the panels leave and no more, as xfwm4 keeps it."""
# LAB_DESKTOP=xfce

from desktop import added_display, start_stream
from lab import computer, scenario, until
from windows import frame, maximise, states, window_of, work_area

MAXIMISED = {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"}


@scenario
def xfce_maximized():
    receiver, sender, _ = start_stream()
    left, top, right, bottom = added_display()
    computer.start("xlogo", "-geometry", f"300x200+{left + 100}+{top + 100}")
    window = window_of("xlogo")
    maximise(window)
    until(lambda: MAXIMISED <= states(window) and frame(window)[2] == right, "the window to fill the added display")

    assert sender.stop() == 0
    area = work_area()
    until(lambda: MAXIMISED <= states(window) and frame(window)[0] < 1920,
          lambda: f"the window maximised on the main display, not {states(window)} at {frame(window)}")
    until(lambda: frame(window) == area, lambda: f"the window to fill {area}, not {frame(window)}")
    receiver.stop()
