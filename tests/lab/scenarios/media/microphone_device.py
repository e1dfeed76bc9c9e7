"""The audio host publishes the carried microphone driver's device: what a program plays into its sink comes back out
of its source, and neither side becomes the computer's default."""

from lab import APP, computer, scenario, until
from tones import heard, loudness, write_tone

AUDIO = APP.parent.parent / "Library/Audio"
UID = "corvane.tavrin.microphone"
TONE = 660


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

    assert host.stop() == 0
    until(lambda: UID not in computer.run("pactl", "list", "short", "sources"), "the device to go")
