"""What a scenario needs to use the two hosts as a person would, and to watch them from outside.

A scenario runs inside `two-hosts`. It is a function marked `@scenario`, which fails by raising; the logs of everything
that it started are then printed. With LAB_KEEP set to a folder, screenshots and logs are saved there.

A host named in LAB_GNOME runs GNOME Shell on Wayland (see two-hosts); its `gnome` is true, and its screenshots and
monitors come from the shell (shell.py) instead of the X server. A scenario that needs GNOME hosts names them in a line
of its own, such as `# LAB_GNOME=computer`, which tests/lab/CMakeLists.txt passes on to two-hosts. A line such as
`# LAB_DESKTOP=xfce` gives the computer that desktop's real session.
"""

import json
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import traceback
from pathlib import Path

import numpy
from PIL import Image, ImageGrab

LAB = Path(os.environ["LAB"])
BUILD = Path(os.environ.get("LUMIVAR_BUILD", Path(__file__).resolve().parents[2] / "build"))
APP = BUILD / "Tavrin.app/Contents/MacOS/Tavrin"
APP_ID = "corvane.tavrin"
KEEP = os.environ.get("LAB_KEEP")
GNOME_HOSTS = os.environ.get("LAB_GNOME", "").split()
SHELL = Path(__file__).resolve().parent / "shell.py"

# Long enough for a loaded machine; only a failing scenario waits this long.
PATIENCE = 60

_started = []


def until(condition, what, seconds=PATIENCE):
    """Answers the condition's first true value. `what` describes it: a text, or a function that tells what was seen
    instead, asked only on failure, so that the message shows the last state and not the first."""
    deadline = time.monotonic() + seconds
    while not (value := condition()):
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what() if callable(what) else what}")
        time.sleep(0.05)
    return value


def processes(matches):
    """The ids of the lab's processes whose /proc folder `matches`; a process that goes meanwhile is passed over."""
    found = []
    for entry in Path("/proc").iterdir():
        try:
            if entry.name.isdigit() and matches(entry):
                found.append(int(entry.name))
        except OSError:
            pass
    return found


def keep(picture, name):
    """Saves a screenshot with the logs, when they are kept."""
    if KEEP:
        Path(KEEP).mkdir(parents=True, exist_ok=True)
        picture.save(Path(KEEP) / f"{name}.png")


def psnr(first, second):
    """How alike two pictures are, in dB; 0 when their sizes differ."""
    if first.size != second.size:
        return 0
    error = numpy.mean(numpy.square(numpy.asarray(first, numpy.float32) - numpy.asarray(second, numpy.float32)))
    return math.inf if error == 0 else 10 * math.log10(255**2 / error)


class Process:
    """A program running on a host. Its output goes to a file, which the app then leaves as its log."""

    def __init__(self, host, command, env):
        self.file = LAB / f"{len(_started):02}-{host.name}-{Path(command[0]).name}.log"
        variables = [f"{name}={value}" for name, value in env.items()]
        with open(self.file, "ab") as output:
            self._child = subprocess.Popen(["on", host.name, *variables, *command],
                                           stdin=subprocess.DEVNULL, stdout=output, stderr=output)
        self.pid = self._child.pid
        _started.append(self)

    def log(self):
        return self.file.read_text(errors="replace")

    def await_log(self, pattern, since=0):
        """Answers the first match after `since` characters of the log."""
        return until(lambda: re.search(pattern, self.log()[since:], re.M), f"/{pattern}/ in {self.file.name}")

    def running(self):
        return self._child.poll() is None

    def send(self, number):
        self._child.send_signal(number)

    def wait(self):
        """Answers the exit status."""
        return self._child.wait(PATIENCE)

    def stop(self, number=signal.SIGTERM):
        self.send(number)
        return self.wait()


class Host:
    def __init__(self, name, screen, number):
        self.name = name
        self.gnome = name in GNOME_HOSTS
        self.home = LAB / name
        # A GNOME host's X display is its shell's Xwayland, which shows only the X clients that run in it.
        self.screen = (self.home / "xwayland").read_text().strip() if self.gnome else screen
        self.thunderbolt = f"169.254.10.{number}"
        self.ethernet = f"10.77.0.{number}"

    def run(self, *command, check=True):
        """Runs a command to its end and answers its standard output."""
        result = subprocess.run(["on", self.name, *map(str, command)], capture_output=True, text=True, timeout=PATIENCE)
        if check and result.returncode != 0:
            raise AssertionError(f"{command} on {self.name} ended with {result.returncode}: {result.stderr}")
        return result.stdout

    def start(self, *command, **env):
        return Process(self, [str(word) for word in command], env)

    def start_app(self, role, *options, **env):
        return self.start(APP, "--role", role, *options, **env)

    def _defaults_file(self, domain):
        return self.home / ".config" / domain / "defaults.json"

    def defaults(self, domain=APP_ID):
        file = self._defaults_file(domain)
        return json.loads(file.read_text()) if file.exists() else {}

    def set_defaults(self, domain=APP_ID, **values):
        file = self._defaults_file(domain)
        file.parent.mkdir(parents=True, exist_ok=True)
        file.write_text(json.dumps(self.defaults(domain) | values))

    def screenshot(self, name=None, box=None):
        """The whole screen, or the box (left, top, right, bottom) of it. A named one is kept."""
        if self.gnome:
            file = self.home / "screenshot.png"
            self.run("/usr/bin/python3", SHELL, "screenshot", file)
            with Image.open(file) as shot:
                picture = shot.convert("RGB").crop(box) if box else shot.convert("RGB")
        else:
            picture = ImageGrab.grab(box, xdisplay=self.screen)
        if name:
            keep(picture, name)
        return picture

    def monitors(self):
        """Each monitor's box, by its name: its RandR monitor's on X11, its connector's on GNOME."""
        if self.gnome:
            return {name: tuple(box) for name, box in json.loads(self.run("/usr/bin/python3", SHELL, "monitors")).items()}
        # A name may hold blanks, as ours do.
        listed = re.findall(r"\d+: [+*]*(.+?) (\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+)", self.run("xrandr", "--listmonitors"))
        return {name: (int(x), int(y), int(x) + int(w), int(y) + int(h)) for name, w, h, x, y in listed}

    def set_link(self, interface, up):
        self.run("ip", "link", "set", interface, "up" if up else "down")

    def logind_calls(self):
        return (self.home / "logind.log").read_text()


computer = Host("computer", ":1", 1)
display = Host("display", ":2", 2)


def scenario(play):
    """Runs the function as the whole scenario."""
    try:
        play()
    except BaseException:
        for process in _started:
            print(f"--- {process.file.name}", *process.log().splitlines()[-60:], sep="\n")
        for host in (computer, display):
            try:
                host.screenshot(f"failed-{host.name}")
            except Exception as error:  # A desktop that has died takes none.
                print(f"--- no screenshot of {host.name}: {error}")
        sys.stdout.flush()
        traceback.print_exc()
        sys.exit(1)
    finally:
        if KEEP:
            Path(KEEP).mkdir(parents=True, exist_ok=True)
            for process in _started:
                shutil.copy(process.file, KEEP)
