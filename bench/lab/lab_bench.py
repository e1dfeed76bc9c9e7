"""One run of the end-to-end benchmark (scripts/bench lab): the real apps with default settings in the two-host lab.

The computer paints numbered frames on its added display (lab_probe paint); a reader on the display's screen tells
when each number shows (lab_probe read). Once the stream's figures are in, the computer's app quits, the same display is
put back by hand, and each motion is painted again with a reader on the computer's own screen: the floor of the same
run, what painting and reading cost with no stream between them. The sender's capture reads the same X server as that
reader, so the two are never measured at once. Writes one JSON record of figures to $BENCH_RECORD.

On a GNOME computer (LAB_GNOME=computer, scripts/bench gnome) the painter is a Wayland client of our own (wayland_probe
paint), and the floor is what the compositor delivers to the app itself while it runs: the frames that show in the
buffers of the app's own screen cast, watched from outside it (cast_tap). Before the apps start, the same painter on a
virtual monitor of our own, read from its cast (cast_probe), gives what GNOME delivers with no app at all
("compositor"). A frame is delivered once the compositor has written all of it and stamped its buffer's header, which
it does just before it queues the buffer; the tap sees the frame's corner about 2 ms earlier, as the compositor begins
to write it, and that moment stays beside the floor as "floor_corner". With BENCH_LAST_ROWS=1 the painter puts each
number in the bottom-left corner too, and each GNOME motion gets "copy_ms": how long after the corner the last rows
came.

At rest each app's share of a core is recorded beside the whole computer's, every program of that host included,
and on GNOME the compositor's; the plain reader's cast before the apps start gives the same figures at rest with no
app, as the control.
"""

import bisect
import json
import os
import re
import statistics
import time
from pathlib import Path

import numpy

from desktop import added_box, added_display, park_pointer
from lab import BUILD, LAB, computer, display, keep, processes, psnr, until
from popover import keys, popover

PROBE = BUILD / "bin/lab_probe"
WAYLAND_PAINTER = BUILD / "bin/wayland_probe"
CAST_PROBE = BUILD / "bin/cast_probe"
CAST_TAP = BUILD / "bin/cast_tap"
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
# A frame may show a little before its painter notes it, since the painter waits for the compositor's answer first.
EARLY = 0.1e9
# Whether the Wayland painter also marks each frame's last rows, for the compositor's copy time.
LAST_ROWS = os.environ.get("BENCH_LAST_ROWS") == "1"
# How long each app's processor time is summed over while the desktop rests.
REST = float(os.environ.get("BENCH_REST", 30))
# By then an app that opens its menu for the setup has done so.
SETUP_SECONDS = 10
STATISTICS = re.compile(r"^\[sender\] (?:[\d:]+ )?(fps .*)$", re.M)
STAGES = {app: re.compile(rf"^\[{app}\] (?:[\d:]+ )?stages (.*)$", re.M) for app in ("sender", "receiver")}


def frames(process):
    """The "NUMBER NANOSECONDS" lines of a painter or reader, by number."""
    process.wait()
    return {int(number): int(at) for number, at in re.findall(r"^(\d+) (\d+)$", process.log(), re.M)}


def sightings(process):
    """The "NUMBER NANOSECONDS" lines of a reader, in order: each time it saw a number come."""
    process.wait()
    return [(int(number), int(at)) for number, at in re.findall(r"^(\d+) (\d+)$", process.log(), re.M)]


def marks(text):
    """The painted numbers in a cast reader's "frame" lines, in order, as sightings."""
    return [(int(number), int(at)) for at, number in re.findall(r"^frame (\d+) (\d+) ", text, re.M)]


def paint(name, box, seconds, hold, last_rows=False):
    if computer.gnome:
        return computer.start(WAYLAND_PAINTER, "paint", box[0], box[1], name, seconds, hold,
                              *(["--last-rows"] if last_rows else []))
    return computer.start(PROBE, "paint", *box[:2], box[2] - box[0], box[3] - box[1], name, seconds, hold)


class ScreenFloor:
    """On X11: the added display as the computer's own screen shows it."""

    def __init__(self, box):
        self.box = box

    def start(self, seconds):
        self.reader = computer.start(PROBE, "read", self.box[0], self.box[1], seconds)

    def seen(self):
        return sightings(self.reader)


class DeliveredFloor:
    """On GNOME: the frames that the compositor hands the app's own screen cast, as they show in its buffers. A second
    cast of the same monitor would be served after the app's and drop frames that the app's keeps."""

    def __init__(self, app, height):
        self.app = app
        self.height = height

    def start(self, seconds):
        self.tap = computer.start(CAST_TAP, self.app.pid, self.height, seconds)

    def corners(self):
        """Each time a buffer's top-left corner came to hold a number."""
        return sightings(self.tap)

    def log(self):
        """The tap's whole output, which it writes as it ends."""
        self.tap.wait()
        return self.tap.log()

    def last_rows(self):
        return [(int(number), int(at)) for number, at in re.findall(r"^last (\d+) (\d+)$", self.log(), re.M)]

    def seen(self):
        """Each frame as the compositor delivered it, or, where the tap found no buffer's header, as its corner came."""
        stamps = [int(at) for at, size in re.findall(r"^delivered -?\d+ (\d+) (\d+)$", self.log(), re.M)
                  if int(size) > 0]
        return delivered(self.corners(), stamps) if stamps else self.corners()


def delivered(corners, stamps):
    """Each time a number came into a buffer's corner, at the first stamp of a buffer with a picture from then until
    another number comes: the compositor writes one frame at a time and stamps its buffer once all of it is written.
    A frame that it began and never stamped was not delivered."""
    stamps = sorted(stamps)
    corners = sorted(corners, key=lambda sighting: sighting[1])
    result = []
    for index, (number, at) in enumerate(corners):
        until_next = next((later for other, later in corners[index + 1:] if other != number), float("inf"))
        # The tap reads the headers before the corners in each look, so a stamp seen with the corner came after it.
        first = bisect.bisect_left(stamps, at)
        if first < len(stamps) and stamps[first] < until_next:
            result.append((number, stamps[first]))
    return result


class CastFloor:
    """On GNOME: a screen cast of a virtual monitor of its own, which comes once the reader is there, read as the app
    reads it."""

    def __init__(self, size):
        before = computer.monitors()
        commands = LAB / "cast-commands"
        commands.touch()
        self.session = computer.start("/usr/bin/python3", CAST_SESSION, commands)
        node = int(self.session.await_log(r"^node (\d+)$").group(1))
        self.reader = computer.start(CAST_PROBE, node, *size, 3600)
        self.reader.await_log(r"^frame ")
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


def first_shown(painted, sightings):
    """When each painted frame first showed. A number seen long before it was painted is the last motion's: a reader
    still sees those frames as the next motion begins, on the screen or drawn again as their window goes."""
    shown = {}
    for number, at in sightings:
        if number in painted and at >= painted[number] - EARLY:
            shown.setdefault(number, at)
    return shown


def figures(painted, sightings):
    """Painted-to-shown latency and distinct frames a second over the motion under way."""
    seen = first_shown(painted, sightings)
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
    """Each app's share of one core while nothing on the desktop changes, in percent, and the whole computer's: every
    program of that host, its desktop's included, since an app can cost the compositor more than itself."""
    pids = {name: app.pid for name, app in apps.items()}
    whole = host_pids(computer)
    before = {pid: cpu_seconds(pid) for pid in {*pids.values(), *whole} if Path(f"/proc/{pid}").exists()}
    started = time.monotonic()
    time.sleep(seconds)
    spent = time.monotonic() - started
    after = {pid: cpu_seconds(pid) for pid in before if Path(f"/proc/{pid}").exists()}
    share = {pid: 100 * (after[pid] - before[pid]) / spent for pid in after}
    return {name: share.get(pid, 0) for name, pid in pids.items()} | {
        "computer": sum(share.get(pid, 0) for pid in whole)}


def host_pids(host):
    """The programs that run on the host: those in its network namespace, which each host has of its own."""
    own = host.run("readlink", "/proc/self/ns/net").strip()
    return processes(lambda entry: os.readlink(entry / "ns/net") == own)


def shell_pid():
    """The GNOME host's compositor."""
    return next(pid for pid in host_pids(computer) if Path(f"/proc/{pid}/comm").read_text().strip() == "gnome-shell")


class Pid:
    """A program of the host's own that resting_cpu looks at beside the apps."""

    def __init__(self, pid):
        self.pid = pid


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


def motion(name, box, apps, floor):
    """Paints one kind of motion and answers its figures and the apps' log lines meanwhile, with the floor's where it is
    read beside the stream (what GNOME hands the app)."""
    hold = 2.0
    reader = display.start(PROBE, "read", 0, 0, SECONDS + hold + 1)
    if floor:
        floor.start(SECONDS + hold + 1)
    time.sleep(0.3)
    painter = paint(name, box, SECONDS, hold, LAST_ROWS and isinstance(floor, DeliveredFloor))
    # The stage lines, as the figures, leave out the motion's first second, which holds the painter's window coming up
    # whole; the first line after it may still reach back into it.
    time.sleep(SETTLING)
    since = {app: len(process.log()) for app, process in apps.items()}
    # The painter writes its frames when the motion stops, and holds the last one: time to look at both screens.
    painter.await_log(r"^\d+ \d+$")
    computer.screenshot(f"computer-{name}", box=box)
    display.screenshot(f"display-{name}")
    painted = frames(painter)
    # The painter holds its last frame until it quits, and a stream behind it would still show that frame's number to
    # the next motion's reader, as if painted long before its time.
    until(lambda: shows_background((box[2] - box[0]) // 2, (box[3] - box[1]) // 2), "the painter's window to go")
    logs = {app: process.log()[since[app]:] for app, process in apps.items()}
    figures_of = {
        "shown": figures(painted, sightings(reader)),
        "sender": {"statistics": STATISTICS.findall(logs["sender"]),
                   "stages": STAGES["sender"].findall(logs["sender"])[1:]},
        "receiver": {"stages": STAGES["receiver"].findall(logs["receiver"])[1:]},
    }
    if floor:
        figures_of["floor"] = figures(painted, floor.seen())
        figures_of["floor_corner"] = figures(painted, floor.corners())
        if LAST_ROWS:
            figures_of["copy_ms"] = copy_ms(painted, floor.corners(), floor.last_rows())
    return figures_of


def copy_ms(painted, corners, last_rows):
    """The median time from a frame's top-left corner to its bottom-left one in the compositor's buffers, in ms."""
    top, bottom = first_shown(painted, corners), first_shown(painted, last_rows)
    spans = [bottom[number] - at for number, at in top.items() if number in bottom]
    return statistics.median(spans) / 1e6 if spans else None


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


def x11_floor(names, box, output, mode):
    """Each motion's floor on the same output, once the computer's app has quit: nothing else reads the X server."""
    width, height = box[2] - box[0], box[3] - box[1]
    computer.run("xrandr", "--newmode", "bench-floor", *mode)
    computer.run("xrandr", "--addmode", output, "bench-floor")
    computer.run("xrandr", "--output", output, "--mode", "bench-floor", "--pos", f"{box[0]}x{box[1]}")
    until(lambda: f"{width}x{height}+{box[0]}+{box[1]}" in computer.run("xrandr"), "the floor's display")
    park_pointer()
    floor = ScreenFloor(box)
    figures_of = {}
    for name in names:
        hold = 2.0
        floor.start(SECONDS + hold + 1)
        time.sleep(0.3)
        figures_of[name] = figures(frames(paint(name, box, SECONDS, hold)), floor.seen())
    computer.run("xrandr", "--output", output, "--off")
    return figures_of


def compositor(size):
    """What GNOME delivers of each motion on a virtual monitor of our own, with no app running; and, for the control
    of the apps' resting figures, what that cast costs at rest, with a plain reader of our own."""
    cast = CastFloor(size)
    delivered = {}
    for name in ("type", "scroll", "photo"):
        cast.start(SECONDS)
        delivered[name] = figures(frames(paint(name, cast.box, SECONDS, 1.0)), cast.seen())
    time.sleep(2)
    resting = resting_cpu({"compositor": Pid(shell_pid()), "reader": cast.reader})
    cast.end()
    return delivered, resting


def new_monitor(before):
    """The connector and box of a monitor that was not there before, if there is one."""
    return next(((name, box) for name, box in computer.monitors().items() if name not in before), None)


def bench():
    background = "#{:02x}{:02x}{:02x}".format(*BACKGROUND)
    record = {"panel": os.environ.get("PANEL", "1920x1080"), "shape": SHAPE, "gnome": computer.gnome}
    if computer.gnome:
        for key, value in (("picture-options", "none"), ("color-shading-type", "solid"), ("primary-color", background)):
            computer.run("gsettings", "set", "org.gnome.desktop.background", key, value)
        record["compositor"], record["control_resting_cpu_percent"] = compositor(
            tuple(map(int, record["panel"].split("x"))))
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
        box = added[1]
    else:
        box = added_display()
        park_pointer()
    width, height = box[2] - box[0], box[3] - box[1]
    until(lambda: shows_background(width // 2, height // 2), "the first picture")
    first_picture = time.monotonic() - launched
    time.sleep(1)

    record |= {"panel": f"{width}x{height}", "first_picture_s": first_picture, "motions": {}}
    apps = {"sender": sender, "receiver": receiver}
    names = ("type", "scroll", "photo")
    # Beside the apps at rest, not in their motions' figures.
    resting = apps | ({"compositor": Pid(shell_pid())} if computer.gnome else {})
    # On GNOME the floor is what the compositor hands the app's cast while it runs; on X11 it is read once the app
    # has quit.
    floor = DeliveredFloor(sender, height) if computer.gnome else None
    if not computer.gnome:
        close_popover(sender, launched)
        output, mode = added_mode(box)
    for name in names:
        record["motions"][name] = motion(name, box, apps, floor)
    record["settled_db"] = settled_page(box)
    time.sleep(2)
    if not computer.gnome:
        close_popover(sender, launched)
    record["resting_cpu_percent"] = resting_cpu(resting)
    record["resident_mib"] = {name: resident_mib(app.pid) for name, app in apps.items()}
    if SOAK:
        record["soak_mib"] = soak(apps, box)
    if not computer.gnome:
        sender.stop()
        until(lambda: not added_box(), "the added display to go")
        for name, figures_of in x11_floor(names, box, output, mode).items():
            record["motions"][name]["floor"] = figures_of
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
    # Both screens before either is saved, which at 5K takes longer than grabbing them.
    shots = {"computer-page": computer.screenshot(box=box), "display-page": display.screenshot()}
    # Once the window has gone, the display would be compared with a desktop that the computer no longer shows.
    assert painter.running(), "the painter closed its window before both screens were taken"
    for name, shot in shots.items():
        keep(shot, name)
    painter.wait()
    return psnr(*(shot.convert("RGB") for shot in shots.values()))


if __name__ == "__main__":
    from lab import scenario

    scenario(bench)
