"""Traces the calls of the speed benchmark instruction by instruction, and tells which image and
which function each instruction of SMM belongs to. Everything outside our images is the host
firmware's. The traces stay in the build folder, under flash_tool_traces/."""

import bisect
import collections
import re
import subprocess
from pathlib import Path

from harness import Board, build_folder, manifest

TRACES = build_folder() / "flash_tool_traces"
# Each executed instruction is logged with its address and the flags of the translation, which
# tell SMM from the rest.
TRACE_LINE = re.compile(r"Trace \d+: \S+ \[[0-9a-f]+/([0-9a-f]+)/([0-9a-f]+)/")
SMM_FLAG = 0x80000
MAP_LINE = re.compile(r" ([0-9a-f]{4}):([0-9a-f]{8}) ([0-9a-f]+)H \.text\$(\S+)\s+CODE")
SECTION = re.compile(r"^\s*(\d+) \S+\s+([0-9a-f]+) ([0-9a-f]+)", re.MULTILINE)
SHOWN = 12


def functions(image: Path) -> list[tuple[int, int, str]]:
    """(address in the image, size, mangled name) of each function, from the linker's map."""
    (link_map,) = build_folder().rglob(f"{image.stem}.board.map")
    headers = subprocess.check_output(["llvm-objdump-19", "-h", image], text=True)
    sections = {int(match[1]) + 1: int(match[3], 16) for match in SECTION.finditer(headers)}
    found = []
    for match in MAP_LINE.finditer(link_map.read_text()):
        if size := int(match[3], 16):
            found.append((sections[int(match[1], 16)] + int(match[2], 16), size, match[4]))
    return sorted(found)


def demangled(names: list[str]) -> list[str]:
    result = subprocess.run(
        ["llvm-cxxfilt-19"], input="\n".join(names), capture_output=True, text=True
    )
    return result.stdout.splitlines()


def report(trace: Path, images: list[tuple[str, int, list]]) -> None:
    counts = collections.Counter()
    for line in trace.open():
        if (match := TRACE_LINE.match(line)) and int(match[2], 16) & SMM_FLAG:
            counts[int(match[1], 16)] += 1
    by_image, by_function = collections.Counter(), collections.Counter()
    for address, count in counts.items():
        owner = "host firmware"
        for name, base, table in images:
            index = bisect.bisect_right(table, (address - base, float("inf"))) - 1
            if index >= 0 and address - base < table[index][0] + table[index][1]:
                owner = name
                by_function[name, table[index][2]] += count
                break
        by_image[owner] += count
    print(f"{trace.stem}: {sum(counts.values())} instructions in SMM")
    for owner, count in by_image.most_common():
        print(f"  {count:6}  {owner}")
    top = by_function.most_common(SHOWN)
    for ((owner, _), count), name in zip(top, demangled([name for (_, name), _ in top])):
        print(f"  {count:6}  {owner}: {name[:100]}")


def hmp(board: Board, line: str) -> None:
    board.qmp.execute("human-monitor-command", **{"command-line": line})


TRACES.mkdir(exist_ok=True)
arguments = ["-icount", "shift=6,sleep=off", "-smp", "1", "-D", str(TRACES / "boot.log")]
with Board("FlashToolProfile", add=["ToolProbeSmm"], arguments=arguments) as board:
    names = []
    name = board.wait_for(r"Next: (\S+)")[1]
    while name != "nothing":
        names.append(name)
        # The emulator adds to a log file that is already there.
        (TRACES / f"{name}.log").unlink(missing_ok=True)
        hmp(board, f"logfile {TRACES / name}.log")
        hmp(board, "singlestep on")
        hmp(board, "log exec,nochain")
        board.keyboard.press("enter")
        name = board.wait_for(r"Next: (\S+)")[1]
        hmp(board, "log none")
        hmp(board, "singlestep off")
    board.keyboard.press("enter")
    board.wait_for_pass()
    loaded = re.findall(r"SMM image (\S+) at ([0-9A-F]+)", board.log)

bases = {guid.lower(): int(base, 16) for guid, base in loaded}
images = [
    (entry.name, bases[str(entry.guid)], functions(entry.file))
    for entry in manifest().entries
    if entry.type == "SMM" and entry.guid and str(entry.guid) in bases
]
for name in names:
    report(TRACES / f"{name}.log", images)
