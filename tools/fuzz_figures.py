"""Measures what one input costs each fuzz harness, as figures for ./qyx bench.

The harnesses fuzz from their seeds for a few seconds, four at once, as ./qyx fuzz runs them: the
inputs that each ran over its processor time give its milliseconds an input, which bounds the
inputs a second of a harness that has a processor to itself, however busy the machine is else. Its
floor is what an empty input costs it, alone, in processor time. Then it replays its seeds, once
and three times over, so that what its start costs drops out: the heap's allocations per seed are
the same on any machine. So are the instructions an input, which valgrind counts in the same
harness built without the fuzzer and the sanitizers (by the bench build), for the seeds and for an
empty input.

Usage: fuzz_figures.py HARNESS_FOLDER TESTS_FOLDER [--counted FOLDER] NAME...
"""

import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# The goal of a thousand inputs a second, with as many harnesses at once as ./qyx fuzz runs.
MILLISECONDS_AT_MOST = 1.0
AT_ONCE = 4
SECONDS = 4

HEAP = re.compile(r"Heap: (\d+) allocations")
UNITS = re.compile(r"stat::number_of_executed_units: *(\d+)")
COLLECTED = re.compile(r"Collected : (\d+)")


def fail(name: str, log: str) -> None:
    sys.exit(f"{name} failed:\n{log[-3000:]}")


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
        fail(harness.name, done.stderr)
    seconds = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return seconds, done.stderr


def seeds_of(tests: Path, name: str) -> list[Path]:
    return sorted(p for d in tests.glob(f"**/seeds/{name}") for p in d.iterdir())


def fuzz_at_once(folder: Path, tests: Path, names: list[str], work: Path) -> dict[str, float]:
    """Fuzzes the harnesses AT_ONCE at a time and answers each one's inputs a processor second."""
    rates = {}
    for start in range(0, len(names), AT_ONCE):
        group = names[start : start + AT_ONCE]
        # The last group is made up to AT_ONCE with harnesses already measured, so that each
        # is measured on an equally busy machine; what those run again is not counted.
        busy = group + [n for n in names if n not in group][: AT_ONCE - len(group)]
        runs = []
        for index, name in enumerate(busy):
            corpus = work / f"corpus-{start}-{index}"
            corpus.mkdir()
            log = open(work / f"log-{start}-{index}", "w+")
            seeds = seeds_of(tests, name)
            process = subprocess.Popen(
                [folder / name, f"-max_total_time={SECONDS}", "-seed=1", "-print_final_stats=1"]
                + [str(corpus)]
                + [str(seed.parent) for seed in seeds[:1]],
                stdout=subprocess.DEVNULL,
                stderr=log,
            )
            runs.append((name, process, log))
        ended = {}
        while len(ended) < len(runs):
            pid, status, usage = os.wait4(-1, 0)
            ended[pid] = (status, usage.ru_utime + usage.ru_stime)
        for index, (name, process, log) in enumerate(runs):
            status, seconds = ended[process.pid]
            log.seek(0)
            text = log.read()
            log.close()
            if os.waitstatus_to_exitcode(status) != 0:
                fail(name, text)
            if index < len(group):
                rates[name] = int(UNITS.search(text)[1]) / seconds
    return rates


def floor_of(harness: Path, work: Path, rate: float) -> float:
    """The processor milliseconds of an empty input: the bed and whatever the harness does for
    any input. Enough rounds for a second or so of it."""
    empty = work / "empty"
    empty.touch()
    rounds = max(50, min(5000, int(rate)))
    few, _ = run(harness, ["-runs=10", str(empty)])
    many, _ = run(harness, [f"-runs={10 + rounds}", str(empty)])
    return max(many - few, 0) * 1000 / rounds


def heap_allocations(harness: Path, seeds: list[Path]) -> float:
    counts = []
    for rounds in (1, 3):
        _, log = run(harness, [f"-runs={rounds}", *map(str, seeds)])
        counts.append(int(HEAP.search(log)[1]))
    return (counts[1] - counts[0]) / (2 * len(seeds))


def instructions(replay: Path, files: list[Path], rounds: int) -> float:
    """Counted over `rounds` runs of every file, after one that warms the harness up."""
    with tempfile.TemporaryDirectory() as folder:
        done = subprocess.run(
            [
                "valgrind",
                "--tool=callgrind",
                "--collect-atstart=no",
                f"--callgrind-out-file={folder}/out",
                replay,
                str(rounds),
                *map(str, files),
            ],
            capture_output=True,
            text=True,
            check=False,
        )
    if done.returncode != 0:
        fail(replay.name, done.stderr)
    return int(COLLECTED.search(done.stderr)[1]) / (rounds * len(files))


def main() -> None:
    folder, tests, names = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3:]
    counted = None
    if names[:1] == ["--counted"]:
        counted, names = Path(names[1]), names[2:]
        if shutil.which("valgrind") is None:
            counted = None
    with tempfile.TemporaryDirectory() as work:
        rates = fuzz_at_once(folder, tests, names, Path(work))
        for name in names:
            harness, seeds = folder / name, seeds_of(tests, name)
            floor = floor_of(harness, Path(work), rates[name])
            print(
                f"Figure: {name}, milliseconds an input, {AT_ONCE} at once = "
                f"{1000 / max(rates[name], 1):.3f}, at most {MILLISECONDS_AT_MOST:g}, "
                f"floor {floor:.3f}"
            )
            if counted is not None and (counted / name).exists():
                empty = Path(work, "empty")
                print(
                    f"Figure: {name}, instructions an input = "
                    f"{instructions(counted / name, seeds, 2):.0f}, "
                    f"floor {instructions(counted / name, [empty], 10):.0f}"
                )
            allocations = heap_allocations(harness, seeds)
            print(f"Figure: {name}, heap allocations a seed = {allocations:.0f}")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
