"""One run of the end-to-end benchmark (scripts/bench lab): the real apps with default settings in the two-host lab.

The computer paints numbered frames on its added display (lab_probe paint); a reader on the display's screen tells
when each number shows (lab_probe read). Once the stream's figures are in, the computer's app quits, the same display is
put back by hand, and each motion is painted again with a reader on the computer's own screen: the floor of the same
run, what painting and reading cost with no stream between them. The sender's capture reads the same X server as that
reader, so the two are never measured at once. Writes one JSON record of figures to $BENCH_RECORD.
"""

import json
import os
import re
import statistics
import time
from pathlib import Path

import numpy

from desktop import added_box, added_display, park_pointer
from lab import BUILD, computer, display, psnr, until
from popover import keys, popover

PROBE = BUILD / "bin/lab_probe"
RECORD = Path(os.environ["BENCH_RECORD"])
# Set by scripts/bench: the egress rate of both cables, as tc writes it, or nothing for the bare link.
SHAPE = os.environ.get("BENCH_SHAPE")
SECONDS = float(os.environ.get("BENCH_SECONDS", 6))
# How long to keep the stream in motion while watching resident memory; none by default, ten minutes for the record.
SOAK = float(os.environ.get("BENCH_SOAK", 0))
# The first frames of a motion meet a stream at rest; what is measured is the motion under way.
SETTLING = 1.0
# How long each app's processor time is summed over while the desktop rests.
REST = float(os.environ.get("BENCH_REST", 30))
# By then an app that opens its menu for the setup has done so.
SETUP_SECONDS = 10
BACKGROUND = (47, 79, 111)
STATISTICS = re.compile(r"^\[sender\] (?:[\d:]+ )?(fps .*)$", re.M)
STAGES = {app: re.compile(rf"^\[{app}\] (?:[\d:]+ )?stages (.*)$", re.M) for app in ("sender", "receiver")}


def frames(process):
    """The "NUMBER NANOSECONDS" lines of a painter or reader, by number."""
    process.wait()
    return {int(number): int(at) for number, at in re.findall(r"^(\d+) (\d+)$", process.log(), re.M)}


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


def resting_cpu(apps, seconds=REST):
    """Each app's share of one core while nothing on the desktop changes, in percent."""
    before = {name: cpu_seconds(app.pid) for name, app in apps.items()}
    started = time.monotonic()
    time.sleep(seconds)
    spent = time.monotonic() - started
    return {name: 100 * (cpu_seconds(app.pid) - before[name]) / spent for name, app in apps.items()}


def close_popover(sender, launched):
    """The lab's computer lacks the microphone's driver, so its app opens the menu for the setup a few seconds after
    its launch; a person would close it, and a closed menu draws nothing."""
    while not re.search(r"setup: .* the menu opens", sender.log()):
        if time.monotonic() - launched > SETUP_SECONDS:
            return
        time.sleep(0.2)

    def closed():
        if popover():
            keys("Escape")
            time.sleep(0.5)
        return not popover()

    until(closed, "the menu to close")


def shows_background(x, y):
    picture = numpy.asarray(display.screenshot(box=(x - 4, y - 4, x + 4, y + 4)).convert("RGB"), numpy.int32)
    return numpy.abs(picture - BACKGROUND).max() <= 6


def paint(name, box, width, height, reader):
    """Paints one kind of motion while a reader watches one screen; answers the painted and the seen frames."""
    hold = 2.0
    host, x, y = reader
    watching = host.start(PROBE, "read", x, y, SECONDS + hold + 1)
    time.sleep(0.3)
    painter = computer.start(PROBE, "paint", box[0], box[1], width, height, name, SECONDS, hold)
    # The painter writes its frames when the motion stops, and holds the last one: time to look at the screen.
    painter.await_log(r"^\d+ \d+$")
    return painter, watching


def motion(name, box, width, height, apps):
    """Paints one kind of motion and answers its figures and the apps' log lines meanwhile."""
    since = {app: len(process.log()) for app, process in apps.items()}
    painter, reader = paint(name, box, width, height, (display, 0, 0))
    computer.screenshot(f"computer-{name}", box=box)
    display.screenshot(f"display-{name}")
    painted = frames(painter)
    logs = {app: process.log()[since[app]:] for app, process in apps.items()}
    return {
        "shown": figures(painted, frames(reader)),
        "sender": {"statistics": STATISTICS.findall(logs["sender"]), "stages": STAGES["sender"].findall(logs["sender"])},
        "receiver": {"stages": STAGES["receiver"].findall(logs["receiver"])},
    }


def added_mode(box):
    """The output that carries the added display, and its mode as `xrandr --newmode` takes it."""
    listed = computer.run("xrandr", "--verbose")
    width, height = box[2] - box[0], box[3] - box[1]
    output, mode = re.search(rf"^(\S+) connected (?:primary )?{width}x{height}\+{box[0]}\+{box[1]} \((0x[0-9a-f]+)\)",
                             listed, re.M).groups()
    timing = re.search(rf"^\s+\S+ \({mode}\)\s+([\d.]+)MHz(.*)\n"
                       r"\s+h: width\s+(\d+) start\s+(\d+) end\s+(\d+) total\s+(\d+).*\n"
                       r"\s+v: height\s+(\d+) start\s+(\d+) end\s+(\d+) total\s+(\d+)", listed, re.M)
    clock, flags, *lines = timing.groups()
    return output, [clock, *lines, *re.findall(r"[+-][HV]Sync", flags)]


def floor(names, box, width, height, output, mode):
    """Each motion's floor on the same output, once the computer's app has quit: nothing else reads the X server."""
    computer.run("xrandr", "--newmode", "bench-floor", *mode)
    computer.run("xrandr", "--addmode", output, "bench-floor")
    computer.run("xrandr", "--output", output, "--mode", "bench-floor", "--pos", f"{box[0]}x{box[1]}")
    until(lambda: f"{width}x{height}+{box[0]}+{box[1]}" in computer.run("xrandr"), "the floor's display")
    park_pointer()
    figures_of = {}
    for name in names:
        painter, reader = paint(name, box, width, height, (computer, box[0], box[1]))
        figures_of[name] = figures(frames(painter), frames(reader))
    computer.run("xrandr", "--output", output, "--off")
    return figures_of


def bench():
    computer.run("xsetroot", "-solid", "#{:02x}{:02x}{:02x}".format(*BACKGROUND))
    if SHAPE:
        for host in (computer, display):
            for interface in ("thunderbolt0", "eth1"):
                host.run("tc", "qdisc", "replace", "dev", interface, "root", "tbf", "rate", SHAPE,
                         "burst", "1mbit", "latency", "50ms")
    receiver = display.start_app("receiver", "--log-stats")
    # The receiver is waiting for a computer before the sender starts.
    time.sleep(2)
    launched = time.monotonic()
    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    box = added_display()
    width, height = box[2] - box[0], box[3] - box[1]
    park_pointer()
    until(lambda: shows_background(width // 2, height // 2), "the first picture")
    first_picture = time.monotonic() - launched
    time.sleep(1)

    record = {"panel": f"{width}x{height}", "shape": SHAPE, "first_picture_s": first_picture, "motions": {}}
    apps = {"sender": sender, "receiver": receiver}
    close_popover(sender, launched)
    output, mode = added_mode(box)
    names = ("type", "scroll", "photo")
    for name in names:
        record["motions"][name] = motion(name, box, width, height, apps)
    record["settled_db"] = settled_page(box, width, height)
    time.sleep(2)
    close_popover(sender, launched)
    record["resting_cpu_percent"] = resting_cpu(apps)
    record["resident_mib"] = {name: resident_mib(app.pid) for name, app in apps.items()}
    if SOAK:
        record["soak_mib"] = soak(apps, box, width, height)
    sender.stop()
    until(lambda: not added_box(), "the added display to go")
    for name, figures_of in floor(names, box, width, height, output, mode).items():
        record["motions"][name]["floor"] = figures_of
    RECORD.write_text(json.dumps(record))


def soak(apps, box, width, height, sample=10):
    """Each app's resident memory every `sample` seconds while photographs and text alternate for SOAK seconds."""
    samples = {name: [] for name in apps}
    end = time.monotonic() + SOAK
    motions = ("photo", "scroll")
    while time.monotonic() < end:
        painter = computer.start(PROBE, "paint", box[0], box[1], width, height, motions[0], sample, 0)
        painter.wait()
        motions = motions[::-1]
        for name, app in apps.items():
            samples[name].append(resident_mib(app.pid))
    return samples


def settled_page(box, width, height):
    """How alike the display is to a page of text one second after the page stopped scrolling, in dB."""
    painter = computer.start(PROBE, "paint", box[0], box[1], width, height, "scroll", 2, 3)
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
