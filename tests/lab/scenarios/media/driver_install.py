"""The computer installs the virtual microphone's driver as a person would: the microphone row's action asks first, an
administrator agrees in pkexec's place, root checks its own copy of the driver and puts it into the driver folder, and
the audio host starts afresh from it. The display's microphone then reaches a recorder on the computer through it, and
a driver that fails its check replaces nothing."""

import os
from pathlib import Path

from lab import APP, BUILD, computer, display, scenario, until
from tones import heard, speak

STAND_INS = Path(__file__).resolve().parents[2] / "stand-ins"
BUNDLE = APP.parents[2]
DRIVERS = "/usr/local/lib/lumivar/audio"
INSTALLED = f"{DRIVERS}/TavrinMicrophone.driver"
SOURCE = "corvane.tavrin.microphone.source"
TONE = 740


def setup(bundle, jobs):
    """The row's action, with the alert's first button chosen."""
    runner = computer.start(BUILD / "bin/microphone_setup_runner", bundle,
                            PATH=f"{STAND_INS}:{os.environ['PATH']}", PKEXEC_LOG=jobs)
    alert = until(lambda: computer.run("xdotool", "search", "--onlyvisible", "--pid", runner.pid, check=False).split(),
                  "the alert that asks first")
    computer.run("xdotool", "windowactivate", "--sync", alert[0], "key", "Return")
    return runner


def sources():
    return computer.run("pactl", "list", "short", "sources")


@scenario
def driver_install():
    # The lab's root can write below /usr/local only on a file system of the computer's own.
    computer.run("mount", "-t", "tmpfs", "tmpfs", "/usr/local/lib")
    jobs = computer.home / "pkexec.log"

    # A driver whose copy no longer matches its signature is refused, and nothing is installed.
    tampered = computer.home / "Tampered.app"
    computer.run("cp", "-R", BUNDLE, tampered)
    computer.run("sh", "-c", f"echo >>'{tampered}/Contents/Library/Audio/TavrinMicrophone.driver/Contents/MacOS/TavrinMicrophone'")
    refused = setup(tampered, jobs)
    status = refused.wait()
    assert status == 1, status
    refused.await_log("step: failed: macOS did not install Tavrin Microphone: the copy does not pass its signature check")
    assert computer.run("sh", "-c", f"test -e '{INSTALLED}' && echo there || echo absent").strip() == "absent"

    installing = setup(BUNDLE, jobs)
    installing.await_log("microphone setup: asking for the password to install Tavrin Microphone")
    installing.await_log("microphone setup: done: install Tavrin Microphone")
    installing.await_log("microphone setup: Tavrin Microphone is there")
    assert installing.wait() == 0
    assert "state: ready" in installing.log()
    assert jobs.read_text().splitlines()[-1].startswith("/bin/sh -c ")
    assert computer.run("stat", "-c", "%U", INSTALLED).strip() == "root"
    until(lambda: SOURCE in sources(), "the virtual microphone's source")
    hosts = computer.run("pgrep", "-a", "-f", "AudioHost/lumivar-audio-host")
    assert ".local/share/corvane.tavrin/AudioHost/lumivar-audio-host" in hosts, hosts

    # The display's microphone hears a tone, and a program on the computer records it from the installed device.
    speak(display, TONE)
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    sender = computer.start_app("sender", "--connect", "*", "--log-stats", "--microphone")
    sender.await_log("session streaming to display over thunderbolt0")
    heard(computer, SOURCE, TONE)
    receiver.await_log("microphone on")
    assert sender.stop() == 0
    assert receiver.stop() == 0
