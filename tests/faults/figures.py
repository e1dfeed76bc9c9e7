"""The figures of a running app, read from /proc as often as a fault run likes, and how they moved."""

import os

from faults import say


class Figures:
    """What a process holds: resident memory in KiB, threads and open descriptors."""

    NAMES = ("rss KiB", "threads", "descriptors")

    def __init__(self, process):
        status = dict(line.split(":", 1) for line in open(f"/proc/{process.pid}/status").read().splitlines())
        self.values = (int(status["VmRSS"].split()[0]), int(status["Threads"]),
                       len(os.listdir(f"/proc/{process.pid}/fd")))


class Trend:
    """The figures of one app over many rounds of a fault: first, middle and last, and the least-squares slope per
    round over the second half, when the caches and pools have filled."""

    def __init__(self, name):
        self.name = name
        self.samples = []

    def add(self, number, process):
        self.samples.append((number, Figures(process).values))

    def _slope(self, column):
        half = self.samples[len(self.samples) // 2:]
        xs = [number for number, _ in half]
        ys = [values[column] for _, values in half]
        mean_x, mean_y = sum(xs) / len(xs), sum(ys) / len(ys)
        spread = sum((x - mean_x) ** 2 for x in xs)
        return sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys)) / spread if spread else 0.0

    def report(self):
        """Prints the figures, and raises when the last reading is beyond the highest of the first half by more than
        what settles: a thread or descriptor of a pool, or a fifth of the memory, which a running stream's buffers move
        up and down."""
        first, middle, last = self.samples[0], self.samples[len(self.samples) // 2], self.samples[-1]
        for column, figure in enumerate(Figures.NAMES):
            say(f"{self.name} {figure}: round {first[0]} {first[1][column]}, round {middle[0]} {middle[1][column]}, "
                f"round {last[0]} {last[1][column]}, slope {self._slope(column):+.2f} a round over the second half")
        settled = [max(column) for column in zip(*(values for _, values in self.samples[:len(self.samples) // 2 + 1]))]
        memory, threads, descriptors = zip(settled, last[1])
        assert memory[1] <= memory[0] * 1.2, f"the {self.name}'s memory grew from {memory[0]} to {memory[1]} KiB"
        assert threads[1] <= threads[0] + 2, f"the {self.name}'s threads grew from {threads[0]} to {threads[1]}"
        assert descriptors[1] <= descriptors[0] + 2, f"the {self.name}'s descriptors grew: {descriptors}"


class Trends:
    """The figures of both apps over the rounds of one fault, read once a round."""

    def __init__(self, sender, receiver, what, rounds):
        self._apps = {Trend("computer"): sender, Trend("display"): receiver}
        self._what, self._rounds = what, rounds

    def add(self, number):
        for trend, app in self._apps.items():
            trend.add(number, app)
        if number % 20 == 0:
            say(f"{self._what} {number} of {self._rounds}")

    def report(self):
        say(f"{self._rounds} {self._what}s")
        for trend in self._apps:
            trend.report()
