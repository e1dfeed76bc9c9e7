"""The state of both desktops that no fault may leave changed, as a person would notice it."""

import ctypes
import json
import re
import time

from faults import LAB_DEVICES, SOUND, say, start_service, stop_service
from lab import computer, display, until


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
