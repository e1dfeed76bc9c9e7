"""A real `systemd --user` in a host, which starts the app's launch agent as it would at login.

It runs in a cgroup namespace of its own over an empty cgroup file system: it believes that it holds the host's
control groups, and each group that it would move a process into is a file that takes the process id and keeps
nothing. So the processes stay where they are, and the manager still follows its services' main processes.

It reads units only from the user's own folder and from a few empty units of the lab's: the system's user units would
put sockets of their own in place of the host's bus, sound server and keyring."""

import configparser

from lab import LAB, until

UNITS = ("default.target", "basic.target", "shutdown.target", "graphical-session.target", "app.slice")

SCRIPT = r"""
set -eu
mount -t tmpfs tmpfs /sys/fs/cgroup
mkdir -p /run/systemd/system
for group in "$@"; do
    mkdir -p "/sys/fs/cgroup/systemd/$group"
    ln -s /dev/null "/sys/fs/cgroup/systemd/$group/cgroup.procs"
done
exec /lib/systemd/systemd --user
"""


def start(host, *units):
    """Starts the manager, which can run these units, and waits until it answers."""
    targets = LAB / f"{host.name}-targets"
    targets.mkdir()
    for unit in UNITS:
        (targets / unit).write_text("[Unit]\n")
    manager = host.start("unshare", "--cgroup", "sh", "-c", SCRIPT, "sh", "init.scope",
                         *(f"app.slice/{unit}" for unit in units),
                         SYSTEMD_UNIT_PATH=f"{host.home}/.config/systemd/user:{targets}")
    until(lambda: systemctl(host, "is-system-running").strip() == "running", "systemd --user to run")
    return manager


def systemctl(host, *arguments):
    return host.run("systemctl", "--user", *arguments, check=False)


def main_pid(host, unit):
    """The process id of the unit's main process, or none."""
    return int(systemctl(host, "show", "--property=MainPID", "--value", unit) or 0) or None


def state(host, unit):
    return systemctl(host, "is-active", unit).strip()


def log_in(host, **session):
    """Starts the user's autostart entries as XFCE's session manager does at login, through GLib's launcher, with no
    graphical-session.target: those that the user has not switched off and that do not keep to other desktops. The
    entries see the host's environment, or that of `session` where it names a variable."""
    for file in sorted((host.home / ".config/autostart").glob("*.desktop")):
        entry = configparser.ConfigParser(interpolation=None, strict=False)
        entry.optionxform = str
        entry.read(file)
        keys = entry["Desktop Entry"]
        if keys.get("Hidden") == "true" or "XFCE" in keys.get("NotShowIn", "").split(";"):
            continue
        if "OnlyShowIn" in keys and "XFCE" not in keys["OnlyShowIn"].split(";"):
            continue
        assert host.start("gio", "launch", file, **session).wait() == 0, f"{file.name} did not start"
