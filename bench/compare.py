#!/usr/bin/env python3
"""Compares the figures of two trees' benchmark runs, made by turns.

Usage: compare.py <runs folder> <compare.md>
The folder holds this-<n>/ and base-<n>/, each the bench-figures of one
run. For each figure measured by both trees: the ratio of this tree's median
to the base's, and each tree's range. A figure fails when it is worse than
the base's beyond the two runs' noise: its median more than WORSE times the
base's the bad way, with the ranges apart (no run of this tree as good as
the base's worst). Exits 1 when a figure fails.
"""
import pathlib
import statistics
import sys

from benchlib import markdown_table, number, print_table, records

WORSE = 1.25


def figures(folder):
    """{name: (value, unit, better)} of one run."""
    found = {}
    for path in sorted(folder.glob("*.jsonl")):
        for record in records(path):
            if "name" in record:
                found[record["name"]] = (record["value"], record["unit"], record.get("better", "lower"))
    return found


def main():
    folder, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    runs = {"this": [], "base": []}
    for run in sorted(folder.iterdir()):
        tree = run.name.split("-")[0]
        if run.is_dir() and tree in runs:
            runs[tree].append(figures(run))
    names = []
    for run in runs["this"] + runs["base"]:
        names += [name for name in run if name not in names]

    rows, worse, unmatched = [], [], []
    for name in names:
        mine = [run[name][0] for run in runs["this"] if name in run]
        theirs = [run[name][0] for run in runs["base"] if name in run]
        known = next(run[name] for run in runs["this"] + runs["base"] if name in run)
        unit, better = known[1], known[2]
        if not mine or not theirs:
            unmatched.append(f"{name}: measured {len(mine)} times here, {len(theirs)} times in the base")
            continue
        a, b = statistics.median(mine), statistics.median(theirs)
        ratio = a / b if b else float("inf") if a else 1.0
        if better == "lower":
            failed = ratio > WORSE and min(mine) > max(theirs)
        else:
            failed = ratio < 1 / WORSE and max(mine) < min(theirs)
        verdict = "WORSE" if failed else ""
        if failed:
            worse.append(f"{name}: {number(a)} {unit} against {number(b)} {unit} ({ratio:.2f}×)")
        rows.append((name, f"{ratio:.2f}", f"{number(a)} ({number(min(mine))}–{number(max(mine))})",
                     f"{number(b)} ({number(min(theirs))}–{number(max(theirs))})", unit, better, verdict))

    header = ("figure", "this / base", "this tree, median (range)", "base, median (range)", "unit", "better",
              "verdict")
    print_table(header, rows)
    counts = f"{len(runs['this'])} runs of this tree, {len(runs['base'])} of the base, by turns"
    markdown = [counts, ""] + markdown_table(header, rows)
    if worse:
        markdown += ["", "Worse than the base beyond the runs' noise:", ""] + [f"- {w}" for w in worse]
    if unmatched:
        markdown += ["", "Not measured by both:", ""] + [f"- {u}" for u in unmatched]
    out.write_text("\n".join(markdown) + "\n", encoding="utf-8")
    print(f"\n{counts}; written to {out}")
    if unmatched:
        print("not measured by both:\n  " + "\n  ".join(unmatched))
    if worse:
        print("worse than the base beyond the runs' noise:\n  " + "\n  ".join(worse), file=sys.stderr)
    if not rows:
        print("no figure was measured by both trees", file=sys.stderr)
        return 1
    return 1 if worse else 0


if __name__ == "__main__":
    sys.exit(main())
