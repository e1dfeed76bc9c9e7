"""Prints the table of the end-to-end benchmark from the records of its runs: medians over the runs of each setting.

    lab_table.py RECORD...

Beside each motion on GNOME it says how the stream holds to the targets: the share of the frames that the compositor
delivered that the display showed, and the stream's delay over that floor against the X11 path's over its own, where
the records hold X11 runs of the same panel on the bare link.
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
# The targets on GNOME: at least this share of the frames that the compositor delivers, and no more than this many
# times the X11 path's delay over its floor.
SHARE_TARGET = 0.95
DELAY_TARGET = 1.5


def share(figures):
    """The display's frames over the floor's, of one run's motion."""
    return figures["shown"]["fps"] / figures["floor"]["fps"] if figures["floor"]["fps"] else None


def over_floor(figures, floor="floor"):
    """The display's delay over the floor's, of one run's motion, in ms."""
    if floor not in figures or figures["shown"]["latency_ms"] is None or figures[floor]["latency_ms"] is None:
        return None
    return figures["shown"]["latency_ms"] - figures[floor]["latency_ms"]


def targets(name, motion, runs, x11_runs):
    """How one motion on GNOME holds to the targets: medians over the runs of each run's own ratio to its floor."""
    line = f"{motion} {name}:"
    delivered = median([share(run["motions"][motion]) for run in runs])
    if delivered is not None:
        line += (f" shown {100 * delivered:.0f} % of the frames that the compositor delivered"
                 f" ({'met' if delivered >= SHARE_TARGET else 'missed'}: at least {100 * SHARE_TARGET:.0f} %)")
    delay = median([over_floor(run["motions"][motion]) for run in runs])
    if delay is None:
        return line
    line += f", {delay:.2f} ms over them"
    x11 = median([over_floor(run["motions"][motion]) for run in x11_runs])
    if x11 is None:
        return line + "; no X11 run of this panel beside it" + corner(motion, runs, 0)
    verdict = "met" if delay <= DELAY_TARGET * x11 else "missed"
    if x11 <= 0:
        return line + f", the X11 path {x11:.2f} ms over its floor ({verdict})" + corner(motion, runs, x11)
    return line + (f", {delay / x11:.2f} times the X11 path's {x11:.2f} ms over its floor"
                   f" ({verdict}: at most {DELAY_TARGET})") + corner(motion, runs, x11)


def corner(motion, runs, x11):
    """The same delay over the moment the frame's corner first showed in the compositor's buffer, as the floor was
    until the tap told when a frame was delivered; and the compositor's copy from that corner to the last rows."""
    delay = median([over_floor(run["motions"][motion], "floor_corner") for run in runs])
    text = ""
    if delay is not None:
        text += f"; over the corner's first sight {delay:.2f} ms"
        if x11 > 0:
            text += f", {delay / x11:.2f} times"
    copy = median([run["motions"][motion].get("copy_ms") for run in runs])
    if copy is not None:
        text += f"; the compositor's copy {copy:.2f} ms"
    return text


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
    x11 = defaultdict(list)
    for record in records:
        if not record.get("gnome") and not record["shape"] and "motions" in record:
            x11[record["panel"]].append(record)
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
            if runs[0].get("gnome"):
                ratios.append(targets(name, motion, runs, x11[runs[0]["panel"]]))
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
          f"{'resting cpu % s/r':>18} {'resident MiB s/r':>17} {'computer %':>10} {'compositor %':>12}")
    for name, runs in by_setting.items():
        runs = [run for run in runs if "motions" in run]
        if not runs:
            continue
        cpu = [median([run["resting_cpu_percent"][app] for run in runs]) for app in ("sender", "receiver")]
        memory = [median([run["resident_mib"][app] for run in runs]) for app in ("sender", "receiver")]
        likeness = median([run["settled_db"] for run in runs])
        whole = [median([run["resting_cpu_percent"].get(part) for run in runs]) for part in ("computer", "compositor")]
        print(f"{name:26} {len(runs):4} {number(median([run['first_picture_s'] for run in runs]), '16.2f')} "
              f"{number(likeness, '21.1f')} {cpu[0]:8.1f} /{cpu[1]:7.1f} {memory[0]:8.0f} /{memory[1]:6.0f} "
              f"{number(whole[0], '10.1f')} {number(whole[1], '12.1f')}")
        control = [median([run.get("control_resting_cpu_percent", {}).get(part) for run in runs])
                   for part in ("computer", "compositor", "reader")]
        if control[0] is not None:
            print(f"{'':26} at rest with a plain reader of a cast of its own and no app: computer {control[0]:.1f} %, "
                  f"compositor {control[1]:.1f} %, reader {control[2]:.1f} %")
    for record in records:
        for app, samples in record.get("soak_mib", {}).items():
            print(f"{setting(record)}: {app} resident over the soak, MiB: first {samples[0]:.0f}, "
                  f"last {samples[-1]:.0f}, most {max(samples):.0f}")


if __name__ == "__main__":
    table([json.loads(open(name).read()) for name in sys.argv[1:]])
