"""One run of the end-to-end benchmark (scripts/bench lab): the real apps with default settings in the two-host lab.

The computer paints numbered frames on its added display (lab_probe paint); readers on both screens tell when each
number shows (lab_probe read). The reader on the computer's own screen gives the floor of the same run: what painting
and reading cost with no stream between them. Writes one JSON record of figures to $BENCH_RECORD.

On a GNOME computer (LAB_GNOME=computer, scripts/bench gnome) the painter is a Wayland client of our own (wayland_probe
paint), and the floor is a second screen cast of the added monitor, read as the app reads it (cast_probe): the frames
that the compositor delivers. Before the apps start, the same painter and reader on a virtual monitor of our own give
what GNOME delivers with no app at all ("compositor").
"""

import json
import os
import re
import statistics
import time
from pathlib import Path

import numpy

from desktop import added_display, park_pointer
from lab import BUILD, LAB, computer, display, psnr, until

PROBE = BUILD / "bin/lab_probe"
WAYLAND_PAINTER = BUILD / "bin/wayland_probe"
CAST_PROBE = BUILD / "bin/cast_probe"
CAST_SESSION = Path(__file__).resolve().parents[2] / "tests/lab/cast_session.py"
RECORD = Path(os.environ["BENCH_RECORD"])
# Set by scripts/bench: the egress rate of both cables, as tc writes it, or nothing for the bare link.
SHAPE = os.environ.get("BENCH_SHAPE")
SECONDS = float(os.environ.get("BENCH_SECONDS", 6))
# How long to keep the stream in motion while watching resident memory; none by default, ten minutes for the record.
SOAK = float(os.environ.get("BENCH_SOAK", 0))
# The first frames of a motion meet a stream at rest; what is measured is the motion under way.
SETTLING = 1.0
BACKGROUND = (47, 79, 111)
STATISTICS = re.compile(r"^\[sender\] (?:[\d:]+ )?(fps .*)$", re.M)
STAGES = {app: re.compile(rf"^\[{app}\] (?:[\d:]+ )?stages (.*)$", re.M) for app in ("sender", "receiver")}


def frames(process):
    """The "NUMBER NANOSECONDS" lines of a painter or reader, by number."""
    process.wait()
    return {int(number): int(at) for number, at in re.findall(r"^(\d+) (\d+)$", process.log(), re.M)}


def marks(text):
    """When each painted number first shows in a cast reader's "frame" lines."""
    seen = {}
    for at, number in re.findall(r"^frame (\d+) (\d+) ", text, re.M):
        seen.setdefault(int(number), int(at))
    return seen


def paint(name, box, seconds, hold):
    if computer.gnome:
        return computer.start(WAYLAND_PAINTER, "paint", box[0], box[1], name, seconds, hold)
    return computer.start(PROBE, "paint", *box[:2], box[2] - box[0], box[3] - box[1], name, seconds, hold)


class ScreenFloor:
    """On X11: the added display as the computer's own screen shows it."""

    def __init__(self, box):
        self.box = box

    def start(self, seconds):
        self.reader = computer.start(PROBE, "read", self.box[0], self.box[1], seconds)

    def seen(self):
        return frames(self.reader)


class CastFloor:
    """On GNOME: a screen cast of a monitor, read as the app reads it. Without a connector, of a virtual monitor of
    its own, which comes once the reader is there."""

    def __init__(self, size, connector=None):
        before = computer.monitors()
        commands = LAB / "cast-commands"
        commands.touch()
        self.session = computer.start("/usr/bin/python3", CAST_SESSION, commands, *([connector] if connector else []))
        node = int(self.session.await_log(r"^node (\d+)$").group(1))
        self.reader = computer.start(CAST_PROBE, node, *size, 3600)
        self.reader.await_log(r"^frame ")
        self.virtual = None
        if not connector:
            self.virtual, self.box = until(lambda: new_monitor(before), "the cast monitor")

    def start(self, seconds):
        self.since = len(self.reader.log())

    def seen(self):
        return marks(self.reader.log()[self.since:])

    def end(self):
        self.session.stop()
        self.reader.wait()
        # Gone before anything else looks for a new monitor.
        until(lambda: self.virtual not in computer.monitors(), "the cast monitor to go")


def figures(painted, seen):
    """Painted-to-shown latency and distinct frames a second over the motion under way."""
    start = min(painted.values()) + SETTLING * 1e9
    measured = {number: at for number, at in painted.items() if at >= start}
    shown = [seen[number] - at for number, at in measured.items() if number in seen]
    span = (max(measured.values()) - start) / 1e9 if measured else 0
    # A receiver that falls behind must drop frames rather than let the delay grow: compare the last second.
    end = max(measured.values(), default=0) - 1e9
    last = [seen[number] - at for number, at in measured.items() if number in seen and at >= end]
    return {
        "fps": len(shown) / span if span else 0,
        "latency_ms": statistics.median(shown) / 1e6 if shown else None,
        "last_second_ms": statistics.median(last) / 1e6 if last else None,
        "shown": len(shown),
        "painted": len(measured),
    }


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_mib(pid):
    return int(re.search(r"^VmRSS:\s+(\d+) kB", Path(f"/proc/{pid}/status").read_text(), re.M)[1]) / 1024


def resting_cpu(apps, seconds=5):
    """Each app's share of one core while nothing on the desktop changes, in percent."""
    before = {name: cpu_seconds(app.pid) for name, app in apps.items()}
    time.sleep(seconds)
    return {name: 100 * (cpu_seconds(app.pid) - before[name]) / seconds for name, app in apps.items()}


def shows_background(x, y):
    picture = numpy.asarray(display.screenshot(box=(x - 4, y - 4, x + 4, y + 4)).convert("RGB"), numpy.int32)
    return numpy.abs(picture - BACKGROUND).max() <= 6


def motion(name, box, apps, floor):
    """Paints one kind of motion and answers its figures, the floor's, and the apps' log lines meanwhile."""
    hold = 2.0
    reader = display.start(PROBE, "read", 0, 0, SECONDS + hold + 1)
    floor.start(SECONDS + hold + 1)
    time.sleep(0.3)
    since = {app: len(process.log()) for app, process in apps.items()}
    painter = paint(name, box, SECONDS, hold)
    # The painter writes its frames when the motion stops, and holds the last one: time to look at both screens.
    painter.await_log(r"^\d+ \d+$")
    computer.screenshot(f"computer-{name}", box=box)
    display.screenshot(f"display-{name}")
    painted = frames(painter)
    logs = {app: process.log()[since[app]:] for app, process in apps.items()}
    return {
        "shown": figures(painted, frames(reader)),
        "floor": figures(painted, floor.seen()),
        "sender": {"statistics": STATISTICS.findall(logs["sender"]), "stages": STAGES["sender"].findall(logs["sender"])},
        "receiver": {"stages": STAGES["receiver"].findall(logs["receiver"])},
    }


def compositor(size):
    """What GNOME delivers of each motion on a virtual monitor of our own, with no app running."""
    cast = CastFloor(size)
    delivered = {}
    for name in ("type", "scroll", "photo"):
        cast.start(SECONDS)
        delivered[name] = figures(frames(paint(name, cast.box, SECONDS, 1.0)), cast.seen())
    cast.end()
    return delivered


def new_monitor(before):
    """The connector and box of a monitor that was not there before, if there is one."""
    return next(((name, box) for name, box in computer.monitors().items() if name not in before), None)


def bench():
    background = "#{:02x}{:02x}{:02x}".format(*BACKGROUND)
    record = {"panel": os.environ.get("PANEL", "1920x1080"), "shape": SHAPE, "gnome": computer.gnome}
    if computer.gnome:
        for key, value in (("picture-options", "none"), ("color-shading-type", "solid"), ("primary-color", background)):
            computer.run("gsettings", "set", "org.gnome.desktop.background", key, value)
        record["compositor"] = compositor(tuple(map(int, record["panel"].split("x"))))
    else:
        computer.run("xsetroot", "-solid", background)
    if SHAPE:
        for host in (computer, display):
            for interface in ("thunderbolt0", "eth1"):
                host.run("tc", "qdisc", "replace", "dev", interface, "root", "tbf", "rate", SHAPE,
                         "burst", "1mbit", "latency", "50ms")
    receiver = display.start_app("receiver", "--log-stats")
    # The receiver is waiting for a computer before the sender starts.
    time.sleep(2)
    before = computer.monitors()
    launched = time.monotonic()
    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    if computer.gnome:
        try:
            added = until(lambda: new_monitor(before) or not sender.running(), "the added monitor")
        except AssertionError:
            added = None
        if not isinstance(added, tuple):
            # Not carried on this desktop yet: the compositor's own figures stand alone, with the sender's last word.
            lines = sender.log().strip().splitlines()
            record["stream"] = ([line for line in lines if "ended" in line] or lines)[-1:]
            RECORD.write_text(json.dumps(record))
            return
        connector, box = added
    else:
        box = added_display()
        park_pointer()
    width, height = box[2] - box[0], box[3] - box[1]
    until(lambda: shows_background(width // 2, height // 2), "the first picture")
    first_picture = time.monotonic() - launched
    time.sleep(1)

    record |= {"panel": f"{width}x{height}", "first_picture_s": first_picture, "motions": {}}
    apps = {"sender": sender, "receiver": receiver}
    floor = CastFloor((width, height), connector) if computer.gnome else ScreenFloor(box)
    for name in ("type", "scroll", "photo"):
        record["motions"][name] = motion(name, box, apps, floor)
    if computer.gnome:
        floor.end()
    record["settled_db"] = settled_page(box)
    time.sleep(2)
    record["resting_cpu_percent"] = resting_cpu(apps)
    record["resident_mib"] = {name: resident_mib(app.pid) for name, app in apps.items()}
    if SOAK:
        record["soak_mib"] = soak(apps, box)
    RECORD.write_text(json.dumps(record))


def soak(apps, box, sample=10):
    """Each app's resident memory every `sample` seconds while photographs and text alternate for SOAK seconds."""
    samples = {name: [] for name in apps}
    end = time.monotonic() + SOAK
    motions = ("photo", "scroll")
    while time.monotonic() < end:
        paint(motions[0], box, sample, 0).wait()
        motions = motions[::-1]
        for name, app in apps.items():
            samples[name].append(resident_mib(app.pid))
    return samples


def settled_page(box):
    """How alike the display is to a page of text one second after the page stopped scrolling, in dB."""
    painter = paint("scroll", box, 2, 3)
    # The painter writes its frames when the motion stops.
    painter.await_log(r"^\d+ \d+$")
    time.sleep(1)
    likeness = psnr(computer.screenshot("computer-page", box=box).convert("RGB"),
                    display.screenshot("display-page").convert("RGB"))
    painter.wait()
    return likeness


if __name__ == "__main__":
    from lab import scenario

    scenario(bench)
