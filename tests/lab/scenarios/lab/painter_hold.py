"""The benchmark's painter keeps its last picture up for the whole hold after its last frame, also when the X server
holds it back behind its clock: the benchmark compares both screens during that hold."""

import re
import time

from lab import BUILD, computer, scenario

HOLD = 1.0


@scenario
def painter_hold():
    # A microsecond a frame for 10 ms: no server keeps up, so every frame comes after the planned end.
    painter = computer.start(BUILD / "bin/lab_probe", "paint", 0, 0, 256, 64, "scroll", 0.01, HOLD, 1e6)
    while painter.running():
        time.sleep(0.01)
    gone = time.monotonic_ns()
    painted = [int(at) for at in re.findall(r"^\d+ (\d+)$", painter.log(), re.M)]
    assert painter.wait() == 0 and painted, painter.log()[-500:]
    late = (max(painted) - min(painted)) / 1e9
    assert late > 0.01, f"the painter kept up with its clock ({late:.3f} s), so the hold was not tried after a late end"
    held = (gone - max(painted)) / 1e9
    assert held >= HOLD, f"the last frame stayed up for {held:.2f} s of the {HOLD} s hold ({late:.2f} s of painting)"
