#!/usr/bin/env python3
"""Gathers the headline figures every benchmark program wrote into
<figures folder>/<program>.jsonl, prints one table and writes it as Markdown.

Usage: summary.py <figures folder> <summary.md>
Exits 1 when a program reported a missing measurement, did not finish, or a
figure missed its goal; the summary names each.
"""
import json
import pathlib
import sys

from benchlib import markdown_table, number, print_table, records


def main():
    folder, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    rows, problems, missed = [], [], []
    for path in sorted(folder.glob("*.jsonl")):
        bench, ended, raw = path.stem, False, {}
        for record in records(path):
            if "missing" in record:
                problems.append(f"{bench}: {record['missing']}")
                rows.append((bench, record["missing"], "missing", "", "", ""))
            elif "raw" in record:
                # A figure taken against the yardstick: its own time beside it.
                raw[record["raw"]] = f" ({number(record['value'])} ms; yardstick {number(record['yardstick'])} ms)"
            elif record.get("event") == "end":
                ended = True
            elif "name" in record:
                goal, ratio = "", ""
                if "goal" in record:
                    lower = record["better"] == "lower"
                    sign = "≤" if lower else "≥"
                    goal = f"{sign} {number(record['goal'])}"
                    if record["goal"] > 0:
                        ratio = f"{record['value'] / record['goal']:.2f}"
                    met = record["value"] <= record["goal"] if lower else record["value"] >= record["goal"]
                    if not met:
                        ratio = (ratio + " MISSED").strip()
                        missed.append(f"{bench}: {record['name']}: {number(record['value'])} {record['unit']},"
                                      f" goal {goal}")
                rows.append((bench, record["name"], number(record["value"]) + raw.get(record["name"], ""),
                             record["unit"], goal, ratio))
        if not ended:
            problems.append(f"{bench}: did not finish")
            rows.append((bench, "the program did not finish", "missing", "", "", ""))

    load = ""
    machine = folder / "machine-load.json"
    if machine.exists():
        m = json.loads(machine.read_text(encoding="utf-8"))
        load = (f"Measured with the CPUs {m['cpu_busy_pct']}% busy before the first benchmark"
                f" ({'settled' if m['settled'] else 'not settled'} after {m['waited_s']} s),"
                f" load average {' '.join(str(x) for x in m['loadavg'])} on {m['cpus']} CPUs.")
    header = ("benchmark", "figure", "value", "unit", "goal", "ratio")
    print_table(header, rows)
    markdown = ([load, ""] if load else []) + markdown_table(header, rows)
    if missed:
        markdown += ["", "Missed goals:", ""] + [f"- {m}" for m in missed]
    if problems:
        markdown += ["", "Missing measurements:", ""] + [f"- {p}" for p in problems]
    out.write_text("\n".join(markdown) + "\n", encoding="utf-8")
    if load:
        print("\n" + load)
    print(f"\nwritten to {out}")
    if missed:
        print("missed goals:\n  " + "\n  ".join(missed), file=sys.stderr)
    if problems:
        print("missing measurements:\n  " + "\n  ".join(problems), file=sys.stderr)
    return 1 if missed or problems else 0


if __name__ == "__main__":
    sys.exit(main())
