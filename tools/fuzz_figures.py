"""Measures what one input costs each fuzz harness, as figures for ./qyx bench.

Each harness fuzzes from its seeds for a few seconds, alone; its processor time over the inputs it
ran is the milliseconds an input, which bounds the inputs per second of a harness that has a
processor to itself. Its floor is what an empty input costs it. Then it replays its seeds, once and three times over, so that what its start
costs drops out: the heap's allocations per seed are the same on any machine.

Usage: fuzz_figures.py HARNESS_FOLDER TESTS_FOLDER NAME...
"""

import os
import re
import resource
import subprocess
import sys
import tempfile
from pathlib import Path

# The goal of a thousand inputs a second.
MILLISECONDS_AT_MOST = 1.0
SECONDS = 3

HEAP = re.compile(r"Heap: (\d+) allocations")
UNITS = re.compile(r"stat::number_of_executed_units: *(\d+)")


def run(harness: Path, arguments: list[str]) -> tuple[float, str]:
    """Answers the processor seconds of the run and what it printed."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(
        [harness, *arguments],
        env={**os.environ, "QYX_COUNT_HEAP": "1"},
        capture_output=True,
        text=True,
        check=False,
    )
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit(f"{harness.name} failed:\n{done.stderr[-3000:]}")
    seconds = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return seconds, done.stderr


def measure(harness: Path, seeds: list[Path]) -> None:
    with tempfile.TemporaryDirectory() as folder:
        corpus = Path(folder, "corpus")
        corpus.mkdir()
        seconds, log = run(
            harness,
            [f"-max_total_time={SECONDS}", "-seed=1", "-print_final_stats=1", str(corpus)]
            + [str(seed.parent) for seed in seeds[:1]],
        )
        units = int(UNITS.search(log)[1])
        # The floor is what an empty input costs: the bed and whatever the harness does for any
        # input. Enough rounds for a second or so of it.
        empty = Path(folder, "empty")
        empty.touch()
        rounds = max(50, min(5000, int(units / seconds)))
        few, _ = run(harness, ["-runs=10", str(empty)])
        many, _ = run(harness, [f"-runs={10 + rounds}", str(empty)])
        floor = max(many - few, 0) * 1000 / rounds
    counts = []
    for rounds in (1, 3):
        _, log = run(harness, [f"-runs={rounds}", *map(str, seeds)])
        counts.append(int(HEAP.search(log)[1]))
    print(
        f"Figure: {harness.name}, milliseconds an input = {seconds * 1000 / units:.3f}, "
        f"at most {MILLISECONDS_AT_MOST:g}, floor {floor:.3f}"
    )
    print(
        f"Figure: {harness.name}, heap allocations a seed = "
        f"{(counts[1] - counts[0]) / (2 * len(seeds)):.0f}"
    )


def main() -> None:
    folder, tests = Path(sys.argv[1]), Path(sys.argv[2])
    for name in sys.argv[3:]:
        seeds = sorted(p for d in tests.glob(f"**/seeds/{name}") for p in d.iterdir())
        measure(folder / name, seeds)


if __name__ == "__main__":
    main()
