"""Traces the calls of the speed benchmark instruction by instruction, and tells which image, which
part of ToolInterfaceSmm and which function each instruction of SMM belongs to. Everything outside
our images is the host firmware's. The board links models of its devices into the images that ship,
where the laptop has the devices themselves (the update marker, for one, is a memory-mapped read
there): from the call of a model until the image's own code runs again, the instructions are the
models', and they are counted apart, so that the figures are the shipped path's. The board's own
images stand in for the host firmware's services, and count as they are. The traces stay in the
build folder, under flash_tool_traces/."""

import collections
import re
from pathlib import Path

from board.manifest import Role
from harness import Board, build_folder, manifest
from harness.link_map import demangled, function_at, functions

TRACES = build_folder() / "flash_tool_traces"
# Each executed instruction is logged with its address and the flags of the translation, which
# tell SMM from the rest.
TRACE_LINE = re.compile(r"Trace \d+: \S+ \[[0-9a-f]+/([0-9a-f]+)/([0-9a-f]+)/")
SMM_FLAG = 0x80000
SHOWN = 12
MODELS = "board device models"
# Mangled prefixes of the board's models.
MODEL_CODE = ("_ZN3qyx5board", "_ZNK3qyx5board")
# What a model calls stays the model's.
HELPERS = {"memcpy", "memset", "memmove", "memcmp"}
TOOL_IMAGE = "ToolInterfaceSmm"
# The parts of a call in ToolInterfaceSmm, by the first pattern that the demangled name of a
# function matches. The dispatcher takes the walk along the chain inline, and the update marker's
# check but for the read itself, so its part holds them with the gatekeeping.
PARTS = [
    ("register cache", r"tool_interface::Caller::"),
    ("image-state lookups", r"ImageState|FindState|CurrentImage|SoftwareSmi::Forward"),
    ("update marker read", r"UpdateMarker|FinishPreparation|CopyFromMmio|EFI_GUID::operator=="),
    (
        "dispatcher and chain walk",
        r"ToolSmiDispatcher|ToolInterface::(Run|Serve)\b|CommandChains::|IsServing|FindServices"
        r"|Flash::|Authentication::|MapToolStatus",
    ),
    ("handlers", r"."),
]
EMPTY = "empty"
GOAL = {"0x83": 200}
FLOOR = {"0x83": 195}


Images = list[tuple[str, int, list, bool]]


def owner_of(address: int, images: Images) -> tuple[str, str | None, bool]:
    for name, base, table, ships in images:
        if function := function_at(table, address - base):
            return name, function, ships
    return "host firmware", None, False


def count(trace: Path, images: Images) -> tuple[collections.Counter, ...]:
    """Instructions by image (the models apart), and by function of our images."""
    by_image, by_function = collections.Counter(), collections.Counter()
    owners = {}
    in_model = False
    for line in trace.open():
        if not ((match := TRACE_LINE.match(line)) and int(match[2], 16) & SMM_FLAG):
            continue
        address = int(match[1], 16)
        if address not in owners:
            owners[address] = owner_of(address, images)
        image, function, ships = owners[address]
        if not ships:
            in_model = False
        elif function.startswith(MODEL_CODE):
            in_model = True
        elif function not in HELPERS:
            in_model = False
        by_image[MODELS if in_model else image] += 1
        if function is not None:
            by_function[MODELS if in_model else image, function] += 1
    return by_image, by_function


def part_of(name: str) -> str:
    return next(part for part, pattern in PARTS if re.search(pattern, name))


def report(name: str, by_image: collections.Counter, by_function: collections.Counter) -> None:
    print(f"{name}: {sum(by_image.values())} instructions in SMM")
    for owner, instructions in by_image.most_common():
        print(f"  {instructions:6}  {owner}")
    top = by_function.most_common(SHOWN)
    for ((owner, _), instructions), function in zip(top, demangled([f for (_, f), _ in top])):
        print(f"  {instructions:6}  {owner}: {function[:100]}")


def parts(by_function: collections.Counter) -> collections.Counter:
    own = [(f, n) for (owner, f), n in by_function.items() if owner == TOOL_IMAGE]
    shares = collections.Counter()
    for function, instructions in zip(demangled([f for f, _ in own]), (n for _, n in own)):
        shares[part_of(function)] += instructions
    return shares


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
    (
        entry.name,
        bases[str(entry.guid)],
        functions(entry.file, build_folder()),
        entry.role == Role.PRODUCT,
    )
    for entry in manifest().entries
    if entry.type == "SMM" and entry.guid and str(entry.guid) in bases
]
counted = {name: count(TRACES / f"{name}.log", images) for name in names}
for name, (by_image, by_function) in counted.items():
    report(name, by_image, by_function)

# The shipped path: everything but the models, against an empty SMI.
shipped = {name: sum(image.values()) - image[MODELS] for name, (image, _) in counted.items()}
print(f"\nThe parts of {TOOL_IMAGE}'s own instructions, the models apart:")
tables = {name: parts(by_function) for name, (_, by_function) in counted.items() if name != EMPTY}
print(f"  {'':26}" + "".join(f"{name:>8}" for name in tables))
for part, _ in PARTS:
    print(f"  {part:26}" + "".join(f"{table[part]:>8}" for table in tables.values()))
print(f"  {'together':26}" + "".join(f"{sum(t.values()):>8}" for t in tables.values()))
for name, table in tables.items():
    percent = 100 * shipped[name] / shipped[EMPTY]
    goal = f", at most {GOAL[name]}, floor {FLOOR[name]}" if name in GOAL else ""
    what = f"Command {name} counted"
    print(f"Figure: {what}, shipped path, percent of an empty SMI = {percent:.1f}{goal}")
    print(f"Figure: {what}, {TOOL_IMAGE}'s own instructions = {sum(table.values())}")
    for part, _ in PARTS:
        print(f"Figure: {what}, {TOOL_IMAGE}'s {part} = {table[part]}")
    print(f"Figure: {what}, board device models apart = {counted[name][0][MODELS]}")
