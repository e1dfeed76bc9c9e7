"""How soon the computer's sound is heard on the display, and whether it holds for a minute beside a moving picture.

    cd tests/lab && ./two-hosts /usr/bin/python3 ../../bench/media/sound_bench.py

Both hosts record at once, the computer from the tap (where a program's sound lands) and the display from its
speakers, and every 10 ms block is stamped with the one clock that both hosts share. A click's delay is the time
between its onsets in the two recordings; both recordings come through the same client, so its own delay cancels out.

A recording asks for more latency than either app does: PipeWire runs a graph at the smallest period that any of its
streams asks, so a recorder that asked for 10 ms would run the display's output at 256 frames, whatever the app asks,
and the sender's packets at 256 too, which is not how either plays at rest. A recorder that asks for more gets its
blocks in bursts of a period, so a sample's time is told by its place in the recording rather than by when its block
was read: the earliest that any block of the seconds before came, less what the recording holds after it.
"""

import subprocess
import sys
import threading
import time
from pathlib import Path

import numpy

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests/lab"))

from desktop import added_display  # noqa: E402
from lab import computer, display, scenario  # noqa: E402
from tones import RATE, write_tone  # noqa: E402

BLOCK = RATE // 100
CLICKS = 40
MINUTE = 60
# Above any period that either app asks for (at most 512 frames, 10.7 ms), so that the apps' own periods run the graphs.
RECORDING_LATENCY_MS = 50
# The span over which the earliest arrival of a block sets a recording's timeline; a block lost by the recorder moves
# the timeline for no longer than this.
ANCHOR_SECONDS = 3


class Recording:
    """What a host's source gives, block by block, with the time at which each block arrived."""

    def __init__(self, host, source):
        self.blocks = []
        self._child = subprocess.Popen(
            ["on", host.name, "parec", f"--device={source}", "--raw", "--format=s16le", f"--rate={RATE}",
             "--channels=1", f"--latency-msec={RECORDING_LATENCY_MS}", "--process-time-msec=5"],
            stdout=subprocess.PIPE)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while block := self._child.stdout.read(BLOCK * 2):
            self.blocks.append((time.monotonic(), numpy.frombuffer(block, "<i2").astype(numpy.float64) / 32768))

    def _starts(self):
        """When each block's first sample was recorded: a block comes no sooner than its last sample, so the earliest
        arrival less the blocks' length over the seconds before tells the recording's timeline."""
        span = ANCHOR_SECONDS * RATE // BLOCK
        lead = [arrived - (index + 1) * BLOCK / RATE for index, (arrived, _) in enumerate(self.blocks)]
        return [min(lead[max(0, index - span):index + 1]) + index * BLOCK / RATE for index in range(len(lead))]

    def onsets(self, since, level=0.1):
        """When each burst began: the time of its first loud sample."""
        found, quiet = [], True
        for (arrived, samples), start in zip(self.blocks, self._starts()):
            if arrived < since:
                continue
            loud = numpy.flatnonzero(numpy.abs(samples) > level)
            if quiet and loud.size:
                found.append(start + loud[0] / RATE)
            quiet = not loud.size
        return found

    def rms(self, since, until):
        return [float(numpy.sqrt(numpy.mean(samples ** 2))) for arrived, samples in self.blocks if since <= arrived < until]

    def stop(self):
        self._child.terminate()


def clicks(path):
    """40 bursts of 20 ms, 0.5 s apart."""
    burst = numpy.zeros(RATE // 2, "<i2")
    burst[: RATE // 50] = (numpy.sin(2 * numpy.pi * 1000 * numpy.arange(RATE // 50) / RATE) * 20000).astype("<i2")
    import wave
    with wave.open(str(path), "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(2)
        file.setframerate(RATE)
        file.writeframes(numpy.tile(burst, CLICKS).tobytes())
    return path


@scenario
def sound_bench():
    receiver = display.start_app("receiver")
    receiver.await_log("Waiting for a sender")
    sender = computer.start_app("sender", "--connect", "*", "--log-stats")
    sender.await_log("session streaming to display over thunderbolt0")
    tap = Recording(computer, "lumivar-tap.monitor")
    heard = Recording(display, "speakers.monitor")
    time.sleep(1)

    start = time.monotonic()
    computer.run("paplay", clicks(computer.home / "clicks.wav"))
    time.sleep(0.5)
    played, arrived = tap.onsets(start), heard.onsets(start)
    delays = sorted(1000 * (min((a for a in arrived if a > p), default=float("inf")) - p) for p in played)
    found = [d for d in delays if d < 1000]
    print(f"clicks: {len(played)} played, {len(found)} heard; delay ms: median {numpy.median(found):.0f}, "
          f"90% {numpy.percentile(found, 90):.0f}, max {max(found):.0f}")

    # A moving picture on the added display while a tone plays for a minute.
    left, top, _, _ = added_display()
    picture = computer.start("gst-launch-1.0", "-q", "videotestsrc", "pattern=ball", "!",
                             "video/x-raw,width=800,height=600,framerate=30/1", "!", "videoconvert", "!", "ximagesink")
    time.sleep(1)
    computer.run("timeout", 10, "xdotool", "search", "--sync", "--onlyvisible", "--name", "gst", "windowmove",
                 left + 100, top + 100)
    tone = computer.start("paplay", write_tone(computer.home / "tone.wav", 440, MINUTE + 5))
    time.sleep(2)
    since = time.monotonic()
    time.sleep(MINUTE)
    levels = heard.rms(since, since + MINUTE)
    gaps = sum(1 for level in levels if level < 0.05)
    print(f"minute beside a moving picture: {len(levels)} blocks of 10 ms, {gaps} silent")
    display.screenshot("bench-display")
    print(*[line for line in sender.log().splitlines() if "sound" in line][-3:], sep="\n")
    for process in (tap, heard):
        process.stop()
    tone.stop()
    picture.stop()
    sender.stop()
    receiver.stop()
