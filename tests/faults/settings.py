"""The settings files of both apps are damaged before they start: cut short, garbled, emptied, of another shape, or
holding values of the wrong types. Both apps start with their defaults and stream, a damaged file is kept aside under
another name with a line in the log that says so, and the settings written afterwards read back."""

import json
import random

from desktop import added_display
from desktops import Desktops
from faults import say, start_stream
from lab import APP_ID, computer, display, scenario

SET_ASIDE = r"settings: (\S+) could not be read; it is kept as (\S+)"


def garble(text):
    return bytes(random.Random(text).randrange(256) for _ in range(len(text)))


# How each file is damaged, and whether it can still be read as a JSON object.
DAMAGE = {
    "cut short": (lambda text: text[:len(text) // 2].encode(), False),
    "garbled": (garble, False),
    "emptied": (lambda text: b"", False),
    "of another shape": (lambda text: b"[1, 2, 3]", False),
    "holding values of the wrong types": (lambda text: json.dumps(
        {"cableOnly": "no", "autoConnect": 3, "lastReceiver": 7, "language": "Klingon", "accept": ["any"],
         "pairedOnly": {"on": True}, "deviceID": False}).encode(), True),
}


def settings_file(host):
    return host.home / ".config" / APP_ID / "defaults.json"


def stream():
    sender, receiver = start_stream()
    added_display()
    return sender, receiver


@scenario
def settings():
    desktops = Desktops()
    # A first run leaves settings as the apps write them.
    for app in stream():
        assert app.stop() == 0
    written = {host: settings_file(host).read_text() for host in (computer, display)}

    for what, (damage, readable) in DAMAGE.items():
        for host in (computer, display):
            for kept in settings_file(host).parent.glob("defaults.json.damaged*"):
                kept.unlink()
            settings_file(host).write_bytes(damage(written[host]))
        apps = dict(zip((computer, display), stream()))
        for host, app in apps.items():
            if not readable:
                _, aside = app.await_log(SET_ASIDE).groups()
                assert aside.endswith("defaults.json.damaged"), aside
            values = json.loads(settings_file(host).read_text())
            assert isinstance(values, dict), values
        for app in apps.values():
            assert app.stop() == 0
        desktops.check(f"settings {what}")
    say(f"settings damaged {len(DAMAGE)} ways on both computers: both apps started with their defaults and streamed")
