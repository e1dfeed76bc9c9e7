"""The audio host publishes the carried microphone driver's device: what a program plays into its sink comes back out
of its source, and neither side becomes the computer's default. Restarting the device, as the computer's app does
for one that stays silent, keeps a program that records from it where it is, and the sound comes back."""

import time

from lab import APP, computer, scenario, until
from tones import heard, loudness, write_tone

AUDIO = APP.parent.parent / "Library/Audio"
UID = "corvane.tavrin.microphone"
TONE = 660


def ask_host(request):
    """The audio host's answer on its rate socket, asked as the computer's app asks."""
    return computer.run("python3", "-c", "import os, socket, sys\n"
                        "s = socket.socket(socket.AF_UNIX)\n"
                        "s.connect(os.environ['XDG_RUNTIME_DIR'] + '/lumivar-audio-host')\n"
                        "s.sendall(sys.argv[1].encode() + b'\\n')\n"
                        "print(s.recv(64).decode().strip())", request).strip()


def recording_streams():
    return computer.run("pactl", "list", "short", "source-outputs").splitlines()


@scenario
def microphone_device():
    host = computer.start(AUDIO / "lumivar-audio-host", "--drivers", AUDIO)
    host.await_log(f"Tavrin Microphone \\({UID}\\) at 48000 Hz")
    until(lambda: f"{UID}.source" in computer.run("pactl", "list", "short", "sources"), "the device's source")
    assert loudness(computer, f"{UID}.source", TONE) < 0.005

    computer.start("pw-play", f"--target={UID}.sink", write_tone(computer.home / "tone.wav", TONE, 600))
    heard(computer, f"{UID}.source", TONE, least=0.3)
    assert loudness(computer, "speakers.monitor", TONE) < 0.005
    assert computer.run("pactl", "get-default-sink").strip() == "speakers"
    assert computer.run("pactl", "get-default-source").strip() == "microphone"

    # A program keeps recording while the device is restarted: it goes to the other rate and back.
    computer.start("sh", "-c", f"parec --device={UID}.source --client-name=keeper > /dev/null")
    until(lambda: len(recording_streams()) == 1, "the recording program")
    before = recording_streams()
    assert ask_host(f"rate {UID}") == "48000"
    assert ask_host(f"set {UID} 44100") == "done"
    time.sleep(0.3)
    assert ask_host(f"set {UID} 48000") == "done"
    host.await_log("Tavrin Microphone at 44100 Hz")
    host.await_log("Tavrin Microphone at 48000 Hz")
    assert recording_streams() == before, (before, recording_streams())
    heard(computer, f"{UID}.source", TONE, least=0.3)
    # A device of no driver there, or a request that is none, is refused.
    assert ask_host("set BlackHole2ch_UID 44100") == "refused"
    assert ask_host(f"set {UID} 44100 now") == "refused"

    assert host.stop() == 0
    until(lambda: UID not in computer.run("pactl", "list", "short", "sources"), "the device to go")
