#!/usr/bin/env python3
"""The economy report of the bot players' CSV files: a picture (coins, player level and
highest car level over time, the time between consecutive car levels), a table of the
times to chosen levels, and the stall check.

    economy.py [--plot docs/economy.png] [--table FILE] [--stall-hours 6] [--stall-below 25] build/economy/*.csv

Exit code 1 when a bot went longer than the stall bound of active play without a new car
level or player level while below the player level named; 2 for unreadable input.
"""
import argparse
import csv
import math
import os
import sys

PLAYER_MARKS = (5, 10, 20, 30)
CAR_MARKS = (5, 10, 20, 30)


def read_run(path):
    """The rows of one bot's CSV as dicts of numbers (the event stays text)."""
    rows = []
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            rows.append({key: (value if key == "event" else float(value)) for key, value in row.items()})
    if not rows:
        raise ValueError(f"{path}: no rows")
    return rows


def first_reach(rows, column, level):
    """The first row at or above `level` in `column`, or None."""
    for row in rows:
        if row[column] >= level:
            return row
    return None


def progress_gaps(rows, below_level):
    """Stretches of active play without a new player level or car level, while the player
    level is below `below_level`: (active seconds, elapsed at its start, player level,
    car level) for each, the open stretch at the end included."""
    gaps = []
    last = rows[0]
    for prev, row in zip(rows, rows[1:]):
        if prev["player_level"] >= below_level:
            return gaps
        if row["player_level"] > prev["player_level"] or row["car_level"] > prev["car_level"]:
            gaps.append((row["active_s"] - last["active_s"], last["elapsed_s"], prev["player_level"], prev["car_level"]))
            last = row
    end = rows[-1]
    if end["player_level"] < below_level:
        gaps.append((end["active_s"] - last["active_s"], last["elapsed_s"], end["player_level"], end["car_level"]))
    return gaps


def stalls(rows, bound_seconds, below_level):
    return [gap for gap in progress_gaps(rows, below_level) if gap[0] > bound_seconds]


def duration_text(seconds):
    if seconds < 3600:
        return f"{seconds / 60:.0f} min"
    if seconds < 2 * 86400:
        return f"{seconds / 3600:.1f} h"
    return f"{seconds / 86400:.1f} d"


def table(runs):
    """Markdown table: per bot, the time to each mark (time away included), with the
    hours of play it took where they differ."""
    head = ["bot"] + [f"player {n}" for n in PLAYER_MARKS] + [f"car {n}" for n in CAR_MARKS]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for name, rows in runs:
        cells = [name]
        for column, marks in (("player_level", PLAYER_MARKS), ("car_level", CAR_MARKS)):
            for mark in marks:
                row = first_reach(rows, column, mark)
                if row is None:
                    cells.append("-")
                elif abs(row["elapsed_s"] - row["active_s"]) > 60:
                    cells.append(f"{duration_text(row['elapsed_s'])} ({duration_text(row['active_s'])} play)")
                else:
                    cells.append(duration_text(row["elapsed_s"]))
        lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines)


def car_level_steps(rows):
    """(car level, active hours since the previous car level) for each new car level."""
    steps = []
    prev = rows[0]
    for row in rows[1:]:
        if row["car_level"] > prev["car_level"]:
            steps.append((row["car_level"], (row["active_s"] - prev["active_s"]) / 3600))
            prev = row
    return steps


def plot(runs, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, axes = plt.subplots(2, 2, figsize=(13, 9))
    (coins, player), (cars, steps) = axes
    for name, rows in runs:
        hours = [max(row["elapsed_s"], 1) / 3600 for row in rows]
        coins.plot(hours, [row["coins_log10"] for row in rows], label=name, linewidth=1)
        player.step(hours, [row["player_level"] for row in rows], where="post", label=name)
        cars.step(hours, [row["car_level"] for row in rows], where="post", label=name)
        level_steps = car_level_steps(rows)
        if level_steps:
            steps.plot([s[0] for s in level_steps], [max(s[1], 1 / 60) for s in level_steps], marker="o",
                       markersize=3, label=name)
    for axis, title, ylabel in ((coins, "Coins", "coins (log10)"), (player, "Player level", "level"),
                                (cars, "Highest car level", "level")):
        axis.set_xscale("log")
        axis.set_xlabel("simulated hours since the first start (time away included)")
        axis.set_ylabel(ylabel)
        axis.set_title(title)
        axis.grid(True, which="both", alpha=0.3)
        axis.legend()
    steps.set_yscale("log")
    steps.set_xlabel("car level reached")
    steps.set_ylabel("hours of play since the previous car level")
    steps.set_title("Time between consecutive car levels")
    steps.grid(True, which="both", alpha=0.3)
    steps.legend()
    fig.tight_layout()
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    fig.savefig(path, dpi=90)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("csv", nargs="+", help="one CSV per bot, named <bot>.csv")
    parser.add_argument("--plot", help="write the picture there")
    parser.add_argument("--table", help="also write the table there (Markdown)")
    parser.add_argument("--stall-hours", type=float, default=6.0)
    parser.add_argument("--stall-below", type=int, default=25, help="the check ends at this player level")
    args = parser.parse_args(argv)
    try:
        runs = [(os.path.splitext(os.path.basename(path))[0], read_run(path)) for path in args.csv]
    except (OSError, ValueError, KeyError) as error:
        print(f"economy: {error}", file=sys.stderr)
        return 2
    if args.plot:
        plot(runs, args.plot)
        print(f"economy: picture written to {args.plot}")
    text = table(runs)
    print(text)
    if args.table:
        with open(args.table, "w") as f:
            f.write(text + "\n")
    failed = False
    for name, rows in runs:
        found = stalls(rows, args.stall_hours * 3600, args.stall_below)
        for seconds, since, level, car in found:
            failed = True
            print(f"economy: STALL {name}: {seconds / 3600:.1f} h of play without a new level from "
                  f"{duration_text(since)} on (player level {level:.0f}, car level {car:.0f})")
        end = rows[-1]
        print(f"economy: {name}: {end['elapsed_s'] / 86400:.1f} days, {end['active_s'] / 3600:.1f} h of play, "
              f"player level {end['player_level']:.0f}, car level {end['car_level']:.0f}, "
              f"longest stretch without progress below level {args.stall_below}: "
              f"{max((g[0] for g in progress_gaps(rows, args.stall_below)), default=0) / 3600:.1f} h")
    if failed:
        print(f"economy: stall check FAILED (bound {args.stall_hours:g} h of play before player level "
              f"{args.stall_below})")
        return 1
    print("economy: stall check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
