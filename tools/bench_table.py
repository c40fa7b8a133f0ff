"""Prints the figures in the benchmarks' output as one table, each beside its floor and goal.

A benchmark reports one with the line
"Figure: <what> = <number>[, at most <number>][, floor <number>]".
"""

import re
import sys
from pathlib import Path

FIGURE = re.compile(
    r"Figure: (.+) = (-?[\d.]+)(?:, at most ([\d.]+))?(?:, floor (-?[\d.]+))?\s*$", re.MULTILINE
)


def main() -> None:
    figures = {what: rest for what, *rest in FIGURE.findall(Path(sys.argv[1]).read_text())}
    width = max(map(len, figures), default=0)
    print(f"{'':{width}}  {'Measured':>9}  {'Floor':>6}  {'At most':>8}")
    for what, (value, goal, floor) in figures.items():
        verdict = "MISSED" if goal and float(value) > float(goal) else ""
        print(f"{what:{width}}  {value:>9}  {floor:>6}  {goal:>8}  {verdict}".rstrip())


if __name__ == "__main__":
    main()
