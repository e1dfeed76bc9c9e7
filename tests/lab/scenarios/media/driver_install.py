"""The computer installs the virtual microphone's driver as a person would: the setup card's button asks first, an
administrator agrees in pkexec's place, root checks its own copy of the driver and puts it into the driver folder, and
the audio host starts afresh from it. The display's microphone then reaches a recorder on the computer through it, and
a driver that fails its check replaces nothing: the card shows why, and offers to try again."""

from desktop import start_stream
from driver_setup import DRIVERS, install_from_card, own_driver_folder, owner, start_sender
from lab import APP, computer, display, scenario, until
from popover import keep, popover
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
    refused = start_sender(tampered / "Contents/MacOS/Tavrin", PKEXEC_LOG=jobs)
    install_from_card(refused, "tampered")
    refused.await_log("microphone setup: could not install Tavrin Microphone: the copy does not pass its signature check")
    computer.run("test", "!", "-e", INSTALLED)
    until(popover, "the popover, which shows the failure")
    keep("tampered-failed")
    assert refused.stop() == 0

    installing = start_sender(PKEXEC_LOG=jobs)
    install_from_card(installing, "install")
    installing.await_log("microphone setup: asking for the password to install Tavrin Microphone")
    installing.await_log("microphone setup: done: install Tavrin Microphone")
    installing.await_log("microphone setup: Tavrin Microphone is there")
    # With nothing required left, the popover closes by itself at the card's next reading.
    installing.await_log("setup: all done; the menu closes")
    assert jobs.read_text().splitlines()[-1].startswith("/bin/sh -c ")
    assert owner(INSTALLED) == "root"
    until(lambda: SOURCE in sources(), "the virtual microphone's source")
    hosts = computer.run("pgrep", "-a", "-f", "AudioHost/lumivar-audio-host")
    assert ".local/share/corvane.tavrin/AudioHost/lumivar-audio-host" in hosts, hosts
    assert installing.stop() == 0

    # The display's microphone hears a tone, and a program on the computer records it from the installed device.
    speak(display, TONE)
    receiver, sender, _ = start_stream("--microphone")
    heard(computer, SOURCE, TONE)
    receiver.await_log("microphone on")
    assert sender.stop() == 0
    assert receiver.stop() == 0
