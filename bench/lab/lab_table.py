"""Prints the table of the end-to-end benchmark from the records of its runs: medians over the runs of each setting.

    lab_table.py RECORD...
"""

import json
import statistics
import sys
from collections import defaultdict

def median(values):
    values = [value for value in values if value is not None]
    return statistics.median(values) if values else None


def number(value, form):
    return "-".rjust(int(form.split(".")[0])) if value is None else format(value, form)


def setting(record):
    return (record["panel"] + (f" at {record['shape']}" if record["shape"] else "")
            + (" on GNOME" if record.get("gnome") else ""))


STAGES = ("capture", "wait", "encode", "pack", "wire", "unpack", "queue", "expand", "deband", "present")


def stages(record, motion):
    """Both apps' mean stage times over the motion, from their "stages" lines, in ms."""
    sums = defaultdict(list)
    for app in ("sender", "receiver"):
        # Records of an older benchmark have only the sender's lines.
        for line in record["motions"][motion].get(app, {}).get("stages", []):
            words = line.split()
            spent = {words[index]: float(words[index + 1]) for index in range(0, len(words) - 2, 3)}
            # A second in which the sender encoded nothing says nothing of the stages.
            if app == "receiver" or spent.get("encode", 0) > 0:
                for stage, milliseconds in spent.items():
                    sums[stage].append(milliseconds)
    return {stage: statistics.mean(values) for stage, values in sums.items()}


def table(records):
    by_setting = defaultdict(list)
    for record in records:
        by_setting[setting(record)].append(record)
    rows = []
    ratios = []
    for name, runs in by_setting.items():
        # On GNOME, what the compositor delivers with no app running.
        for motion in ("type", "scroll", "photo") if any("compositor" in run for run in runs) else ():
            delivered = [run["compositor"][motion] for run in runs if "compositor" in run]
            rows.append({"work": f"{motion} {name}, compositor", "fps": None, "ms": None, "end ms": None,
                         "floor fps": median([figures["fps"] for figures in delivered]),
                         "floor ms": median([figures["latency_ms"] for figures in delivered])}
                        | {stage: None for stage in STAGES})
        runs = [run for run in runs if "motions" in run]
        for motion in ("type", "scroll", "photo") if runs else ():
            shown = [run["motions"][motion]["shown"] for run in runs]
            floor = [run["motions"][motion]["floor"] for run in runs]
            spent = [stages(run, motion) for run in runs]
            row = {
                "work": f"{motion} {name}",
                "fps": median([figures["fps"] for figures in shown]),
                "ms": median([figures["latency_ms"] for figures in shown]),
                "end ms": median([figures.get("last_second_ms") for figures in shown]),
                "floor fps": median([figures["fps"] for figures in floor]),
                "floor ms": median([figures["latency_ms"] for figures in floor]),
            }
            for stage in STAGES:
                row[stage] = median([spent_run.get(stage) for spent_run in spent])
            rows.append(row)
            if runs[0].get("gnome") and row["fps"] is not None and row["floor fps"] and row["ms"] is not None \
                    and row["floor ms"] is not None:
                ratios.append(f"{row['work']}: shown {100 * row['fps'] / row['floor fps']:.0f} % of the frames that "
                              f"the compositor delivered, {row['ms'] - row['floor ms']:.2f} ms after them")
    width = max([28] + [len(row["work"]) for row in rows])
    print(f"{'work':{width}} {'fps':>5} {'ms':>6} {'end ms':>6} {'floor fps':>9} {'floor ms':>8}  stages, ms: "
          + " ".join(f"{stage:>7}" for stage in STAGES))
    for row in rows:
        print(f"{row['work']:{width}} {number(row['fps'], '5.1f')} {number(row['ms'], '6.2f')} {number(row['end ms'], '6.2f')} "
              f"{number(row['floor fps'], '9.1f')} {number(row['floor ms'], '8.2f')}  {'':11} "
              + " ".join(number(row[stage], "7.2f") for stage in STAGES))
    for line in ratios:
        print(line)
    for record in records:
        if "stream" in record:
            print(f"{setting(record)}: no stream: {' '.join(record['stream'])}")
    if not any("motions" in record for record in records):
        return
    print()
    print(f"{'setting':26} {'runs':>4} {'first picture s':>16} {'page after motion dB':>21} "
          f"{'resting cpu % s/r':>18} {'resident MiB s/r':>17}")
    for name, runs in by_setting.items():
        runs = [run for run in runs if "motions" in run]
        if not runs:
            continue
        cpu = [median([run["resting_cpu_percent"][app] for run in runs]) for app in ("sender", "receiver")]
        memory = [median([run["resident_mib"][app] for run in runs]) for app in ("sender", "receiver")]
        likeness = median([run["settled_db"] for run in runs])
        print(f"{name:26} {len(runs):4} {number(median([run['first_picture_s'] for run in runs]), '16.2f')} "
              f"{number(likeness, '21.1f')} {cpu[0]:8.1f} /{cpu[1]:7.1f} {memory[0]:8.0f} /{memory[1]:6.0f}")
    for record in records:
        for app, samples in record.get("soak_mib", {}).items():
            print(f"{setting(record)}: {app} resident over the soak, MiB: first {samples[0]:.0f}, "
                  f"last {samples[-1]:.0f}, most {max(samples):.0f}")


if __name__ == "__main__":
    table([json.loads(open(name).read()) for name in sys.argv[1:]])
