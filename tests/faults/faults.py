"""What the fault runs share: a stream to start, and the hosts' services to stop and start as the lab starts them. A
fault run is a lab scenario, started by scripts/faults rather than by the test groups; figures.py reads the apps'
figures, and desktops.py what a fault must leave as it was."""

import os
import shutil
import signal
import subprocess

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
    # Up, with its metadata, before the sound server, as on a desktop.
    "wireplumber": (["wireplumber"], ["sh", "-c", "pw-cli ls Metadata | grep -q 'metadata.name = \"default\"'"]),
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
