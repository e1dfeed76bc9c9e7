"""Tones played and heard on the hosts' sound servers, as a person would with a speaker and an ear."""

import subprocess
import wave

import numpy

from lab import PATIENCE, until

RATE = 48000


def write_tone(path, hertz, seconds):
    """A mono 16-bit tone at half scale."""
    time = numpy.arange(int(RATE * seconds)) / RATE
    samples = (numpy.sin(2 * numpy.pi * hertz * time) * 16384).astype("<i2")
    with wave.open(str(path), "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(2)
        file.setframerate(RATE)
        file.writeframes(samples.tobytes())
    return path


def speak(host, hertz):
    """A voice in the host's microphone: a tone played into a sink whose monitor becomes the default input, since the
    lab's own microphone is a source that nothing can be played into."""
    host.run("pactl", "load-module", "module-null-sink", "sink_name=voice")
    host.run("pactl", "set-default-source", "voice.monitor")
    return host.start("pw-play", "--target=voice", write_tone(host.home / "tone.wav", hertz, 600))


def play(host, path):
    """Plays the file on the host's default output, as any program would."""
    return host.start("paplay", "--client-name=tone", path)


def tone_share(raw, hertz):
    """How strongly the tone sounds in mono 16-bit samples, 0 for silence and about 0.5 for the tone as played."""
    samples = numpy.frombuffer(raw[:len(raw) // 2 * 2], "<i2").astype(numpy.float64) / 32768
    if samples.size < RATE // 10:
        return 0.0
    time = numpy.arange(samples.size) / RATE
    # The tone's own share of the signal, so that noise or another sound does not count.
    return float(2 * abs(numpy.mean(samples * numpy.exp(-2j * numpy.pi * hertz * time))))


def loudness(host, source, hertz, seconds=0.5):
    """How strongly the tone sounds in what the source records, through the sound server's PulseAudio interface."""
    raw = subprocess.run(["on", host.name, "timeout", str(seconds), "parec", f"--device={source}", "--raw",
                          "--format=s16le", f"--rate={RATE}", "--channels=1", "--latency-msec=20"],
                         capture_output=True, timeout=PATIENCE).stdout
    return tone_share(raw, hertz)


def recorded_loudness(host, hertz, seconds=2):
    """The same for what a program that speaks PipeWire's own protocol records from the default input."""
    file = host.home / "recorded.wav"
    file.unlink(missing_ok=True)
    host.run("timeout", seconds, "pw-record", f"--rate={RATE}", "--channels=1", "--format=s16", file, check=False)
    if not file.exists():
        return 0.0
    with wave.open(str(file)) as recorded:
        return tone_share(recorded.readframes(recorded.getnframes()), hertz)


def heard(host, source, hertz, least=0.05):
    return until(lambda: loudness(host, source, hertz) > least, f"the {hertz} Hz tone in {host.name}'s {source}")


def silent(host, source, hertz, most=0.005):
    return until(lambda: loudness(host, source, hertz) < most, f"no {hertz} Hz tone in {host.name}'s {source}")


def level(host, sink="speakers"):
    """The sink's volume in percent, and whether it is muted."""
    volume = host.run("pactl", "get-sink-volume", sink)
    mute = host.run("pactl", "get-sink-mute", sink)
    return int(volume.split("/")[1].strip().rstrip("%")), mute.strip().endswith("yes")
