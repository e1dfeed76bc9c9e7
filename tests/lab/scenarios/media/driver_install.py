"""The computer installs the virtual microphone's driver as a person would: the microphone row's action asks first, an
administrator agrees in pkexec's place, root checks its own copy of the driver and puts it into the driver folder, and
the audio host starts afresh from it. The display's microphone then reaches a recorder on the computer through it, and
a driver that fails its check replaces nothing."""

from driver_setup import DRIVERS, own_driver_folder, owner, run_setup
from lab import APP, computer, display, scenario, until
from tones import heard, speak

BUNDLE = APP.parents[2]
INSTALLED = f"{DRIVERS}/TavrinMicrophone.driver"
SOURCE = "corvane.tavrin.microphone.source"
TONE = 740


def sources():
    return computer.run("pactl", "list", "short", "sources")


@scenario
def driver_install():
    own_driver_folder()
    jobs = computer.home / "pkexec.log"

    # A driver whose copy no longer matches its signature is refused, and nothing is installed.
    tampered = computer.home / "Tampered.app"
    computer.run("cp", "-R", BUNDLE, tampered)
    computer.run("sh", "-c", f"echo >>'{tampered}/Contents/Library/Audio/TavrinMicrophone.driver/Contents/MacOS/TavrinMicrophone'")
    refused = run_setup(tampered, PKEXEC_LOG=jobs)
    status = refused.wait()
    assert status == 1, status
    refused.await_log("step: failed: macOS did not install Tavrin Microphone: the copy does not pass its signature check")
    computer.run("test", "!", "-e", INSTALLED)

    installing = run_setup(BUNDLE, PKEXEC_LOG=jobs)
    installing.await_log("microphone setup: asking for the password to install Tavrin Microphone")
    installing.await_log("microphone setup: done: install Tavrin Microphone")
    installing.await_log("microphone setup: Tavrin Microphone is there")
    assert installing.wait() == 0
    assert "state: ready" in installing.log()
    assert jobs.read_text().splitlines()[-1].startswith("/bin/sh -c ")
    assert owner(INSTALLED) == "root"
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
