"""What bench/summary.py and bench/compare.py share: reading the figures a
benchmark program wrote, and printing them."""
import json


def records(path):
    """The JSON objects of one program's .jsonl file, one a line."""
    return [json.loads(line) for line in path.read_text(encoding="utf-8").splitlines()]


def number(value):
    """A figure with as many digits as tell it apart, thousands grouped."""
    if value == 0:
        return "0"
    magnitude = abs(value)
    if magnitude >= 100:
        return f"{value:,.0f}"
    if magnitude >= 10:
        return f"{value:.1f}"
    return f"{value:.3g}"


def print_table(header, rows):
    """The rows in columns under the header, on standard output."""
    table = [header] + rows
    widths = [max(len(str(row[i])) for row in table) for i in range(len(header))]
    for index, row in enumerate(table):
        print("  ".join(str(cell).ljust(width) for cell, width in zip(row, widths)).rstrip())
        if index == 0:
            print("  ".join("-" * width for width in widths))


def markdown_table(header, rows):
    """The rows as the lines of a Markdown table."""
    return (["| " + " | ".join(header) + " |", "|" + "|".join("---" for _ in header) + "|"]
            + ["| " + " | ".join(str(cell) for cell in row) + " |" for row in rows])
