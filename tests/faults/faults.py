"""What the fault runs share: the figures of a running app read from /proc, and the state of both desktops that no
fault may leave changed. A fault run is a lab scenario, started by scripts/faults rather than by the test groups."""

import ctypes
import json
import os
import re
import shutil
import signal
import subprocess
import time

from lab import APP, LAB, computer, display, until


STREAMING = "session streaming to display over thunderbolt0"


def say(text):
    print(f"faults: {text}", flush=True)


def start_stream():
    """Both apps, with a stream between them over the cable. Answers the computer's app and the display's."""
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    sender.await_log(STREAMING)
    return sender, receiver


class Figures:
    """What a process holds: resident memory in KiB, threads and open descriptors."""

    NAMES = ("rss KiB", "threads", "descriptors")

    def __init__(self, process):
        status = dict(line.split(":", 1) for line in open(f"/proc/{process.pid}/status").read().splitlines())
        self.values = (int(status["VmRSS"].split()[0]), int(status["Threads"]),
                       len(os.listdir(f"/proc/{process.pid}/fd")))


class Trend:
    """The figures of one app over many rounds of a fault: first, middle and last, and the least-squares slope per
    round over the second half, when the caches and pools have filled."""

    def __init__(self, name):
        self.name = name
        self.samples = []

    def add(self, number, process):
        self.samples.append((number, Figures(process).values))

    def _slope(self, column):
        half = self.samples[len(self.samples) // 2:]
        xs = [number for number, _ in half]
        ys = [values[column] for _, values in half]
        mean_x, mean_y = sum(xs) / len(xs), sum(ys) / len(ys)
        spread = sum((x - mean_x) ** 2 for x in xs)
        return sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys)) / spread if spread else 0.0

    def report(self):
        """Prints the figures, and raises when the second half grew them beyond what settles: a thread or descriptor of
        a pool, or a fifth of the memory, which a running stream's buffers move up and down."""
        first, middle, last = self.samples[0], self.samples[len(self.samples) // 2], self.samples[-1]
        for column, figure in enumerate(Figures.NAMES):
            say(f"{self.name} {figure}: round {first[0]} {first[1][column]}, round {middle[0]} {middle[1][column]}, "
                f"round {last[0]} {last[1][column]}, slope {self._slope(column):+.2f} a round over the second half")
        memory, threads, descriptors = zip(middle[1], last[1])
        assert memory[1] <= memory[0] * 1.2, f"the {self.name}'s memory grew from {memory[0]} to {memory[1]} KiB"
        assert threads[1] <= threads[0] + 2, f"the {self.name}'s threads grew from {threads[0]} to {threads[1]}"
        assert descriptors[1] <= descriptors[0] + 2, f"the {self.name}'s descriptors grew: {descriptors}"


class Trends:
    """The figures of both apps over the rounds of one fault, read once a round."""

    def __init__(self, sender, receiver, what, rounds):
        self._apps = {Trend("computer"): sender, Trend("display"): receiver}
        self._what, self._rounds = what, rounds

    def add(self, number):
        for trend, app in self._apps.items():
            trend.add(number, app)
        if number % 20 == 0:
            say(f"{self._what} {number} of {self._rounds}")

    def report(self):
        say(f"{self._rounds} {self._what}s")
        for trend in self._apps:
            trend.report()


_x11 = ctypes.CDLL("libX11.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XQueryKeymap.argtypes = [ctypes.c_void_p, ctypes.c_char * 32]
_x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 2 + [ctypes.c_void_p] * 4 + [
    ctypes.c_void_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
# Shift, Lock, Control, Mod1 and the five buttons; Mod2 is Num Lock, which a desktop may keep on.
HELD_MASK = 0x1F0F


def held(host):
    """The key codes that the host's X server holds down, and the buttons and modifiers of its pointer."""
    connection = _x11.XOpenDisplay(host.screen.encode())
    assert connection, f"no X server at {host.screen}"
    try:
        keys = (ctypes.c_char * 32)()
        _x11.XQueryKeymap(connection, keys)
        codes = [index * 8 + bit for index, byte in enumerate(keys.raw) for bit in range(8) if byte >> bit & 1]
        window, child = ctypes.c_ulong(), ctypes.c_ulong()
        places = [ctypes.c_int() for _ in range(4)]
        mask = ctypes.c_uint()
        _x11.XQueryPointer(connection, _x11.XDefaultRootWindow(connection), ctypes.byref(window), ctypes.byref(child),
                           *map(ctypes.byref, places), ctypes.byref(mask))
        return {"keys": codes, "pointer": mask.value & HELD_MASK}
    finally:
        _x11.XCloseDisplay(connection)


def screen(host):
    """The screen's size, its monitors and lit outputs, our modes, and the record of changes that an app keeps on it.
    Whether an output reads as connected is left out: the lab's dummy driver marks one so once it has had a mode."""
    query = host.run("xrandr", "--query")
    return {
        "size": re.search(r"current (\d+ x \d+)", query)[1],
        "monitors": host.run("xrandr", "--listmonitors"),
        "lit outputs": re.findall(r"^(\S+) connected (?:primary )?(\d+x\d+\+\d+\+\d+)", query, re.M),
        "our modes": [line.strip() for line in query.splitlines() if "lumivar" in line],
        "change records": [line for line in host.run("xprop", "-root").splitlines() if "LUMIVAR" in line],
    }


def sound(host):
    """The sound server's devices, defaults and levels, and the device that each program's playback goes to."""
    def listed(kind):
        return json.loads(host.run("pactl", "-f", "json", "list", kind))

    sinks = {sink["index"]: sink["name"] for sink in listed("sinks")}
    return {
        "sinks": sorted(sinks.values()),
        "sources": sorted(source["name"] for source in listed("sources")),
        "default sink": host.run("pactl", "get-default-sink").strip(),
        "default source": host.run("pactl", "get-default-source").strip(),
        "levels": {sink["name"]: (sink["volume"], sink["mute"]) for sink in listed("sinks")},
        "playback": {str(stream["properties"].get("application.name")): sinks.get(stream["sink"])
                     for stream in listed("sink-inputs")},
    }


class Desktops:
    """What a person would notice was changed on either desktop after the apps have gone: a display left on the
    computer's desktop, a key or button held, sound on another device or at another level, another default device."""

    def __init__(self):
        self._play()
        self.before = self._state()

    def _play(self):
        # A program that plays all along, as a music player would; the tap moves it while a session runs.
        self.player = computer.start("pacat", "--playback", "--raw", "--format=s16le", "--rate=48000", "--channels=1",
                                     "--client-name=player", "/dev/zero")
        until(lambda: "player" in sound(computer)["playback"], "the player's stream")

    def restart_sound(self, host, stopped=None):
        """Stops the host's sound server, and starts it again with the lab's devices once `stopped` has run; the
        player, which ends with the server, starts again as well."""
        for name in SOUND[::-1]:
            stop_service(host, name)
        if host == computer:
            self.player.wait()
        if stopped:
            stopped()
        for name in SOUND:
            start_service(host, name)
        for module in LAB_DEVICES:
            host.run("pactl", "load-module", *module)
        until(lambda: host.run("pactl", "get-default-sink").strip() == "speakers", f"the speakers on {host.name}")
        if host == computer:
            self._play()

    @staticmethod
    def _state():
        return {host.name: {"screen": screen(host), "held": held(host), "sound": sound(host)}
                for host in (computer, display)}

    def check(self, what):
        """Raises, naming each difference, unless both desktops are as they were at the start."""
        def differences():
            now = self._state()
            return [f"{host} {part}: {self.before[host][part]!r} became {now[host][part]!r}"
                    for host in now for part in now[host] if now[host][part] != self.before[host][part]]

        # The sound server moves streams back and reports levels a moment after the app has gone.
        deadline = time.monotonic() + 10
        while (found := differences()) and time.monotonic() < deadline:
            time.sleep(0.5)
        assert not found, f"after {what}:\n" + "\n".join(found)
        assert self.player.running(), "the player still plays"
        say(f"after {what}: no display left, no key held, sound and default devices as they were")


def check_installed(host, app, build):
    """Raises unless the bundle runs on the host as that build: its one-off self test answers it."""
    result = subprocess.run(["on", host.name, app / "Contents/MacOS" / APP.name, "--role", "receiver", "--self-test"],
                            capture_output=True, text=True, timeout=60)
    assert result.returncode == 0 and result.stdout.startswith(f"ZURBuild {build}\n"), f"{app} is broken: {result}"


# The services of a host, started as two-hosts starts them, and how to tell that each one is ready.
SERVICES = {
    "avahi-daemon": (["avahi-daemon", "-f", LAB / "avahi.conf", "--no-drop-root", "--no-chroot", "--no-rlimits"],
                     ["sh", "-c", "avahi-browse --all --terminate >/dev/null"]),
    "gnome-keyring-daemon": (["sh", "-c", "printf lab | exec gnome-keyring-daemon --foreground --unlock "
                              "--components=secrets"], ["gdbus", "wait", "--session", "-t", "20",
                                                        "org.freedesktop.secrets"]),
    # The daemon leaves its socket behind.
    "pipewire": (["pipewire"], ["pw-cli", "info", "0"]),
    "wireplumber": (["wireplumber"], ["true"]),
    "pipewire-pulse": (["pipewire-pulse"], ["pactl", "info"]),
}


SOUND = ("pipewire", "wireplumber", "pipewire-pulse")
LAB_DEVICES = (("module-null-sink", "sink_name=speakers", "sink_properties=priority.session=1000"),
               ("module-null-sink", "sink_name=microphone", "media.class=Audio/Source/Virtual", "channel_map=mono",
                "sink_properties=priority.session=2000"))


def _network(pid):
    try:
        return os.readlink(f"/proc/{pid}/ns/net")
    except OSError:
        return None


def pids_of(host, program):
    """The processes of that program on the host, told from the other host's by their network."""
    network = _network((LAB / host.name / "pid").read_text().strip())
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                name = open(f"/proc/{entry}/comm").read().strip()
            except OSError:
                continue
            if name == program[:15] and _network(entry) == network:
                found.append(int(entry))
    return found


def listening(host):
    """The TCP ports on which something listens on the host."""
    pid = (LAB / host.name / "pid").read_text().strip()
    ports = set()
    for table in ("tcp", "tcp6"):
        for row in open(f"/proc/{pid}/net/{table}").read().splitlines()[1:]:
            local, _, state = row.split()[1:4]
            if state == "0A":
                ports.add(int(local.rsplit(":", 1)[1], 16))
    return ports


def stop_service(host, name):
    for pid in pids_of(host, name):
        os.kill(pid, signal.SIGTERM)
    until(lambda: not pids_of(host, name), f"{name} to end on {host.name}")


def restart_service(host, name):
    stop_service(host, name)
    start_service(host, name)


def start_service(host, name):
    command, ready = SERVICES[name]
    host.start(*command)
    until(lambda: subprocess.run(["on", host.name, *map(str, ready)], capture_output=True).returncode == 0,
          f"{name} ready on {host.name}")


def empty_keyring(host):
    """The host's keyring as a new user has it, with no key from an earlier pairing."""
    stop_service(host, "gnome-keyring-daemon")
    shutil.rmtree(host.home / ".local/share/keyrings", ignore_errors=True)
    start_service(host, "gnome-keyring-daemon")
