"""The time from power-on until an application on the EFI system partition starts.

It is measured twice. By the wall clock, which other work on the machine disturbs. And counted: the
emulator then charges 2 ns of virtual time for each instruction, about its own pace, and the guest
waits as long in virtual time as it asks to. The time stamp counter shows that virtual time, in
nanoseconds, and no other work on the machine changes it. The emulator's slow writes to flash cost
the guest no instructions, so the counted first boot is about as fast as a usual one.

Beside what the drivers add stands its floor: a boot with each of them emptied to its headers and an
entry point that returns at once, which the host still finds, loads, relocates and starts, and for
which it still leaves out the drivers of its own that ours replace. No smaller or lazier driver can
cost less.

The boots draw different screens. The bare host firmware and the board's stand-ins alone show the
host's own small logo. With the drivers the host leaves its logo out, and the board's boot manager
asks `LogoPolicyDxe` for the laptop's, decodes it with the board's decoder, clears the screen and
draws it. With the emptied drivers there is no logo at all. A laptop draws its logo at every boot,
and its decoder and screen are other firmware's; so the drivers' share is also shown drawing no logo
on either side: the boot with the drivers less the board's decoding and drawing, which the boot
manager reports in time stamp ticks (nanoseconds, counted), against the stand-ins without the
host's logo. Finding and reading the logo stays the drivers'. The wall clock takes the share that
the counted boot gives.

Then it tells where the time that the drivers add goes, image by image, from counted boots that each
change one image: without it; with its entry point returning at once, which leaves what the host
firmware does to bring the image in (decompressing the volume that holds it, reading, copying and
relocating it); and for the larger images also with the code or the data of that stub zeroed,
which parts the decompression by what is decompressed. Counted boots do not disturb each other, so
they run side by side.
"""

import dataclasses
import re
import struct
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from board.firmware import REPLACED_HOST_FILES
from board.manifest import Role
from harness import Board, manifest
from harness.pe_headers import SECTION_SIZE, PeHeaders, read_headers

ROUNDS = 5
STARTED = r"The application has started at time stamp (\d+)"
LOGO = r"the logos took (\d+) time stamp ticks to decode and (\d+) to draw"
# One processor: while instructions are counted, the host firmware can wait for a second for ever.
COUNTING = ["-icount", "shift=1,sleep=off", "-smp", "1"]
SIDE_BY_SIDE = 4
# Images whose code or data are large enough to be worth telling apart.
SPLIT_LARGER_THAN = 100_000
# xor eax, eax; ret: EFI_SUCCESS, so that the image stays loaded.
RETURN_AT_ONCE = b"\x31\xc0\xc3"
# Images that start only once another has installed its protocols, by that other: while the other
# is a stub, they are decompressed but neither read nor started.
WAITS_FOR = {"SetupCanvasDxe": "SetupNavigatorDxe"}


def seconds_to_start(board: Board) -> float:
    start = time.monotonic()
    board.wait_for(STARTED)
    return time.monotonic() - start


def counted_seconds_to_start(board: Board) -> float:
    return int(board.wait_for(STARTED)[1]) / 1e9


@dataclasses.dataclass
class Boots:
    first: float  # In s.
    usual: float  # In s.
    logo: float  # In the usual boot, the board's decoding and drawing of the logo, in s, counted.


def first_and_usual_boot(counted: bool = False, **options) -> Boots:
    """Most of a new board's first boot goes into writing variables to the emulator's slow flash.
    The options are the board's."""
    measure = counted_seconds_to_start if counted else seconds_to_start
    arguments = COUNTING if counted else []
    with Board("StartReporter", arguments=arguments, **options) as board:
        first = measure(board)
        board.power_off()
        board.power_on()
        usual = measure(board)
        # Only counted do the ticks show nanoseconds.
        logo = sum(map(int, found.groups())) / 1e9 if (found := re.search(LOGO, board.log)) else 0
        return Boots(first, usual, logo if counted else 0)


def names(*roles: Role) -> list[str]:
    return [entry.name for entry in manifest().select() if entry.role in roles]


@dataclasses.dataclass
class Choice:
    """The five boots that every figure compares."""

    bare: float
    stand_ins: float
    stand_ins_without_logo: float  # The stand-ins without the host's own logo.
    everything: float
    emptied_drivers: float

    @staticmethod
    def fastest(rounds: list[list[float]]) -> "Choice":
        return Choice(*map(min, zip(*rounds)))


def report(what: str, times: Choice, logo_share: float) -> None:
    """`logo_share`: the board's decoding and drawing of the logo, in % of the bare boot."""
    bare = times.bare
    print(f"Figure: {what} of the bare host firmware, in s = {bare:.2f}")
    added = 100 * (times.stand_ins - bare) / bare
    print(f"Figure: {what}, time added by the board's stand-ins, in % = {added:.1f}")
    added = 100 * (times.everything - times.stand_ins) / bare
    floor = 100 * (times.emptied_drivers - times.stand_ins) / bare
    goals = f"at most 8, floor {floor:.1f}"
    print(f"Figure: {what}, time added by the drivers, in % = {added:.1f}, {goals}")
    # With the drivers the board draws their logo, without them the host draws its own, and the
    # emptied drivers leave the screen black: so the same boots without any logo drawing.
    added = 100 * (times.everything - times.stand_ins_without_logo) / bare - logo_share
    floor = 100 * (times.emptied_drivers - times.stand_ins_without_logo) / bare
    print(
        f"Figure: {what}, time added by the drivers, drawing no logo, in % = {added:.1f}, "
        f"at most 8, floor {floor:.1f}"
    )


# Contributors


def headers_of(image: bytes) -> PeHeaders:
    headers = read_headers(image)
    if headers is None:
        raise ValueError("not a PE32+ image")
    return headers


def stubbed(image: bytes, zeroed: tuple[str, ...] = ()) -> bytes:
    """The image with its entry point returning at once, and the named sections zeroed."""
    headers = headers_of(image)
    result = bytearray(image)
    for section in headers.sections:
        if section.name.rstrip(b"\0").decode() in zeroed:
            result[section.file_offset : section.file_offset + section.file_size] = bytes(
                section.file_size
            )
    (code,) = [section for section in headers.sections if section.holds(headers.entry)]
    at = code.file_offset + headers.entry - code.address
    result[at : at + len(RETURN_AT_ONCE)] = RETURN_AT_ONCE
    return bytes(result)


def emptied(image: bytes) -> bytes:
    """The image with nothing but its headers and an entry point that returns at once: what any
    driver costs the host to find, load, relocate and start, however little it does."""
    headers = headers_of(image)
    optional = headers.optional_header
    code = headers.section_alignment
    # One block of relocations that holds only padding, so that the loader has its directory.
    relocations = struct.pack("<IIHH", code, 12, 0, 0)
    body = RETURN_AT_ONCE.ljust(16, b"\0") + relocations
    raw_size = -(-len(body) // headers.file_alignment) * headers.file_alignment
    result = bytearray(image[: headers.headers_size])
    struct.pack_into("<H", result, headers.file_header + 6, 1)
    struct.pack_into("<III", result, optional + 4, raw_size, 0, 0)
    struct.pack_into("<II", result, optional + 16, code, code)
    struct.pack_into("<I", result, optional + 56, 2 * headers.section_alignment)
    struct.pack_into("<I", result, optional + 64, 0)
    directories = optional + 112
    table = headers.section_table
    result[directories:table] = bytes(table - directories)
    struct.pack_into("<II", result, directories + 8 * 5, code + 16, len(relocations))
    text = (b".text", len(body), code, raw_size, headers.headers_size, 0, 0, 0, 0, 0x60000020)
    result[table : table + SECTION_SIZE] = struct.pack("<8s6I2HI", *text)
    result[table + SECTION_SIZE : headers.headers_size] = bytes(
        headers.headers_size - table - SECTION_SIZE
    )
    return bytes(result) + body.ljust(raw_size, b"\0")


def replaced_host_files(image: str) -> list[str]:
    """Without the image the host's own would come back, and be counted against it."""
    return [name for drivers, files in REPLACED_HOST_FILES if image in drivers for name in files]


@dataclasses.dataclass
class Contribution:
    image: str
    whole: float  # What the image adds to the boot.
    loading: float  # Bringing it in, with its entry point returning at once.
    entry: float  # Its entry point and what follows from it, such as drivers that wait for it.
    code: float | None = None  # Of the loading: decompressing its code.
    data: float | None = None  # Of the loading: decompressing its data.

    @property
    def reading(self) -> float | None:
        """Of the loading: the rest, which grows with the image's size, not with its content."""
        if self.code is None or self.data is None:
            return None
        return self.loading - self.code - self.data


def contributions(folder: Path, everything: float) -> list[Contribution]:
    """`everything`: the counted usual boot with all of the drivers, in ms."""
    products = names(Role.PRODUCT)
    jobs: dict[tuple[str, str], dict] = {}
    split = []
    for image in products:
        jobs[image, "without"] = {"without": [image], "without_host": replaced_host_files(image)}
        original = manifest()[image].file.read_bytes()
        variants = {"stub": ()}
        if len(original) > SPLIT_LARGER_THAN:
            split.append(image)
            variants |= {"no data": (".rdata", ".data"), "no content": (".rdata", ".data", ".text")}
        for variant, zeroed in variants.items():
            path = folder / f"{image}-{variant.replace(' ', '-')}.efi"
            path.write_bytes(stubbed(original, zeroed))
            jobs[image, variant] = {"replace": {image: path}}

    def usual_boot(options: dict) -> float:
        return 1000 * first_and_usual_boot(counted=True, **options).usual

    with ThreadPoolExecutor(SIDE_BY_SIDE) as pool:
        boots = dict(zip(jobs, pool.map(usual_boot, jobs.values())))
    found = []
    for image in products:
        stub = boots[image, "stub"]
        without = boots[image, "without"]
        row = Contribution(image, everything - without, stub - without, everything - stub)
        if image in split:
            row.data = stub - boots[image, "no data"]
            row.code = boots[image, "no data"] - boots[image, "no content"]
        found.append(row)
    for row in found:
        if other := WAITS_FOR.get(row.image):
            (waited_for,) = [candidate for candidate in found if candidate.image == other]
            waited_for.entry -= row.entry + (row.reading or 0)
    return sorted(found, key=lambda row: -row.whole)


def show(value: float | None) -> str:
    return "" if value is None else f"{value:.1f}"


def report_contributions(
    rows: list[Contribution], bare: float, together: float, board_logo: float
) -> None:
    print("Where the drivers' time goes in a usual boot, counted, in ms of virtual time:")
    print("  loading = the host decompressing the image (its code, its data) and the rest of")
    print("  bringing it in: reading, copying, relocating; entry = its entry point and what")
    print("  follows from it: HII packages, protocols, SMM registration, tables, work at")
    print("  ready-to-boot, and for LogoPolicyDxe the logo that the boot manager draws.")
    columns = ("Whole", "Loading", "code", "data", "rest", "Entry")
    print(f"  {'Image':22}" + "".join(f"{column:>9}" for column in columns))
    for row in rows:
        values = (row.whole, row.loading, row.code, row.data, row.reading, row.entry)
        print(f"  {row.image:22}" + "".join(f"{show(value):>9}" for value in values))
    total = [sum(getattr(row, field) for row in rows) for field in ("whole", "loading", "entry")]
    print(f"  {'Sum':22}{total[0]:9.1f}{total[1]:9.1f}{'':27}{total[2]:9.1f}")
    print(f"  All of them together add {together:.1f}: the rows overlap, as removing one image")
    print("  also changes what the others cost. Of LogoPolicyDxe's entry, the board's boot manager")
    print(f"  decoding and drawing the logo is {board_logo:.1f}.")
    for row in rows:
        print(f"Figure: Usual boot counted, added by {row.image}, in ms = {row.whole:.1f}")
    # Shares of what they add together. No deferral lowers the first: only smaller images do.
    for what, part in (("loading their images", total[1]), ("their entry points", total[2])):
        share = 100 * together * part / (total[1] + total[2]) / bare
        print(f"Figure: Usual boot counted, time added by the drivers, {what}, in % = {share:.1f}")


with tempfile.TemporaryDirectory(prefix="qyx-stubs-") as stubs:
    folder = Path(stubs)
    # The floor: every driver still there, found, loaded, relocated and started, but empty. Less
    # than the stand-ins alone when the host's drivers that ours replace cost more than that.
    empty_drivers = {}
    for image in names(Role.PRODUCT):
        empty_drivers[image] = folder / f"{image}-empty.efi"
        empty_drivers[image].write_bytes(emptied(manifest()[image].file.read_bytes()))
    # In the order of the fields of Choice.
    choices = [
        {"without": names(Role.PRODUCT, Role.BOARD)},
        {"without": names(Role.PRODUCT)},
        {"without": names(Role.PRODUCT), "without_host": replaced_host_files("LogoPolicyDxe")},
        {},
        {"replace": empty_drivers},
    ]

    # Counted boots differ by a few hundredths of a percent, so one round is enough, side by side.
    with ThreadPoolExecutor(SIDE_BY_SIDE) as pool:
        counted = list(pool.map(lambda choice: first_and_usual_boot(True, **choice), choices))
    bare, stand_ins, stand_ins_without_logo, everything, _ = (boots.usual for boots in counted)
    # The logo costs both boots alike. Only counted boots tell its share; the wall clock takes it.
    logo_share = 100 * counted[3].logo / bare
    report("First boot counted", Choice(*(boots.first for boots in counted)), logo_share)
    report("Usual boot counted", Choice(*(boots.usual for boots in counted)), logo_share)
    host_logo = stand_ins - stand_ins_without_logo
    for who, logo in (("the board", counted[3].logo), ("the host", host_logo)):
        print(f"Figure: Usual boot counted, {who} drawing its logo, in ms = {1000 * logo:.1f}")

    # They take turns and the fastest of each counts, so that other work affects all alike.
    rounds = [[first_and_usual_boot(**choice) for choice in choices] for _ in range(ROUNDS)]
    for how in ("first", "usual"):
        times = Choice.fastest([[getattr(boots, how) for boots in row] for row in rounds])
        report(f"{how.capitalize()} boot", times, logo_share)

    rows = contributions(folder, 1000 * everything)
    together = 1000 * (everything - stand_ins)
    report_contributions(rows, 1000 * bare, together, board_logo=1000 * counted[3].logo)
