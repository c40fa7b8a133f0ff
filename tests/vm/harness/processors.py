"""Where the board's processors are: for the report of a test that waited in vain.

A board that hangs shows nothing on its screen or in its logs, so the report names the image and
the function that each processor is in, and whether it is still moving.
"""

import functools
import re
import struct
from collections.abc import Callable
from dataclasses import dataclass
from pathlib import Path

from board import firmware as packing
from board.qmp import Qmp, QmpError
from board.volume import FileType, SectionType, read_sections

from . import link_map, needs

from .pe_headers import SECTION_SIZE, read_headers

# How far below the instruction pointer an image's headers may lie.
SEARCH_SIZE = 8 << 20
PAGE = 0x1000
CHUNK = 0x10000
# How much of a stack is searched for return addresses.
STACK_DEPTH = 0x8000
SAMPLES = 5
SAMPLE_INTERVAL = 0.2

# The flag of a section that holds code.
CODE = 0x20
# Firmware lies below this.
MOST_MEMORY = 1 << 32
# Above this the processor runs an operating system's kernel, not firmware.
KERNEL_SPACE = 0xFFFF_8000_0000_0000


@dataclass
class Processor:
    index: int
    rip: int  # Where it is, as an address in its memory.
    rsp: int
    in_smm: bool
    halted: bool
    in_user_mode: bool  # Runs a program of the operating system.
    registers: str  # As the emulator prints them.


def read(qmp: Qmp) -> list[Processor]:
    text = qmp.execute("human-monitor-command", **{"command-line": "info registers -a"})
    processors = []
    for index, block in enumerate(re.split(r"^CPU#\d+\r?\n", text, flags=re.MULTILINE)[1:]):
        flags = dict(re.findall(r"\b(SMM|HLT)=(\d)", block))
        # Before it reaches long mode, the processor's registers have 32 bits.
        pointer = re.search(r"[RE]IP=([0-9a-f]+)", block)
        stack = re.search(r"[RE]SP=([0-9a-f]+)", block)
        code_base = re.search(r"^CS =[0-9a-f]+ ([0-9a-f]+)", block, re.MULTILINE)
        processors.append(
            Processor(
                index=index,
                rip=int(pointer[1], 16) + int(code_base[1], 16) if pointer and code_base else 0,
                rsp=int(stack[1], 16) if stack else 0,
                in_smm=flags.get("SMM") == "1",
                halted=flags.get("HLT") == "1",
                in_user_mode=re.search(r"\bCPL=3\b", block) is not None,
                # Those of the floating-point unit say nothing about where it is.
                registers=block.partition("FCW=")[0].rstrip(),
            )
        )
    return processors


def _fingerprint(headers: bytes) -> bytes | None:
    """What tells a PE32+ image from the others, from its headers, which loading leaves as they
    are but for the base: the entry point, the size and the table of sections."""
    image = read_headers(headers[:PAGE])
    if image is None:
        return None
    table = headers[image.section_table :][: SECTION_SIZE * len(image.sections)]
    return struct.pack("<II", image.entry, image.image_size) + table


@dataclass
class LoadedImage:
    base: int
    size: int
    fingerprint: bytes

    def holds_code_at(self, address: int) -> bool:
        """Whether a section of code holds the address."""
        table = self.fingerprint[8:]
        for at in range(0, len(table) - 39, 40):
            size, start = struct.unpack_from("<II", table, at + 8)
            (characteristics,) = struct.unpack_from("<I", table, at + 36)
            if characteristics & CODE and start <= address - self.base < start + size:
                return True
        return False


def find_image(read: Callable[[int], bytes | None], address: int) -> LoadedImage | None:
    """The PE32+ image that holds the address. `read` gives the chunk of memory that starts at an
    address, if it can be read."""
    for page in range(address & ~(PAGE - 1), max(address - SEARCH_SIZE, -1), -PAGE):
        chunk = read(page & ~(CHUNK - 1))
        if chunk is None:
            return None
        at = page % CHUNK
        fingerprint = _fingerprint(chunk[at : at + PAGE])
        if fingerprint is None:
            continue
        (size,) = struct.unpack_from("<I", fingerprint, 4)
        return LoadedImage(page, size, fingerprint) if address < page + size else None
    return None


@functools.cache
def _images_of(firmware: Path, build: Path) -> dict[bytes, str]:
    """The names of the images in the board's firmware, ours and the host's, and of the
    applications that the test's target built, by fingerprint. Another test's, left over from an
    older build, could name the wrong code."""
    names = {}
    for path in filter(needs.is_built_for_test, (build / "board_images").glob("*.efi")):
        if fingerprint := _fingerprint(path.read_bytes()[:PAGE]):
            names[fingerprint] = path.stem
    for volume in packing.inner_volumes(firmware.read_bytes()):
        for file in volume.files:
            if file.type in (FileType.RAW, FileType.PAD) or not file.name:
                continue
            for part in read_sections(file.body):
                if part.type == SectionType.PE32 and (fingerprint := _fingerprint(part.body)):
                    names[fingerprint] = file.name
    return names


def _function(image: Path, build: Path, offset: int) -> str:
    """The function of the linker's map that holds the offset into the image."""
    name = link_map.function_at(link_map.functions(image, build), offset)
    return link_map.demangled([name])[0] if name else "?"


class Placer:
    """Names the image, and for ours the function, that an address of a processor lies in."""

    def __init__(self, qmp: Qmp, processor: Processor, scratch: Path, firmware: Path, build: Path):
        self._qmp, self._index = qmp, processor.index
        self._user_mode = processor.in_user_mode
        self._dump = scratch / f"memory-{processor.index}.bin"
        self._firmware, self._build = firmware, build
        self._images: list[LoadedImage] = []
        self._chunks: dict[int, bytes | None] = {}

    def chunk(self, address: int) -> bytes | None:
        if address not in self._chunks:
            self._chunks[address] = self.read(address, CHUNK)
        return self._chunks[address]

    def read(self, address: int, size: int) -> bytes | None:
        try:
            # As the processor sees memory, so that SMRAM is readable while it is in SMM.
            arguments = {"val": address, "size": size, "filename": str(self._dump)}
            self._qmp.execute("memsave", **arguments, **{"cpu-index": self._index})
        except QmpError:
            return None
        return self._dump.read_bytes()

    def image(self, address: int) -> LoadedImage | None:
        for image in self._images:
            if image.base <= address < image.base + image.size:
                return image
        image = find_image(self.chunk, address)
        if image:
            self._images.append(image)
        return image

    def name(self, image: LoadedImage) -> str | None:
        return _images_of(self._firmware, self._build).get(image.fingerprint)

    def place(self, address: int) -> str:
        if address >= KERNEL_SPACE:
            return "in the operating system's kernel"
        if self._user_mode:
            return "in a program of the operating system"
        image = self.image(address)
        if image is None:
            return "outside any image"
        offset = address - image.base
        name = self.name(image)
        if name is None:
            return f"in an image at {image.base:#x} + {offset:#x}"
        # The host's images have no map.
        ours = self._build / "board_images" / f"{name}.efi"
        function = f": {_function(ours, self._build, offset)}" if ours.exists() else ""
        return f"in {name} at {image.base:#x} + {offset:#x}{function}"

    def callers(self, rsp: int, depth: int = STACK_DEPTH) -> list[str]:
        """The return addresses on the stack that lie in the code of known images: a guess at
        who called, as stale ones may be among them."""
        stack = self.read(rsp, depth) if rsp < KERNEL_SPACE and not self._user_mode else None
        found = []
        for (value,) in struct.iter_unpack("<Q", stack or b""):
            if not PAGE <= value < MOST_MEMORY or any(value == seen for seen, _ in found):
                continue
            image = self.image(value)
            if image and image.holds_code_at(value) and self.name(image):
                found.append((value, self.place(value)))
        return [f"{value:#x} {where}" for value, where in found]


def monitor(qmp: Qmp, command: str) -> str:
    """What a command of the human monitor prints, or why it failed."""
    try:
        return qmp.execute("human-monitor-command", **{"command-line": command}).rstrip()
    except QmpError as error:
        return str(error)


def interrupts(qmp: Qmp, sleep) -> str:
    """The interrupt controllers, and the counts of each line twice, a second apart: a line that
    fires without end shows there, as does a timer that fires too often."""
    first = monitor(qmp, "info irq")
    sleep(1)
    parts = ["info irq", first, "info irq, a second later", monitor(qmp, "info irq")]
    for command in ("info pic", "info lapic"):
        parts += [command, monitor(qmp, command)]
    return "--- interrupts ---\n" + "\n".join(parts)


def report(qmp: Qmp, scratch: Path, firmware: Path, build: Path, sleep) -> str:
    """Several samples of the processors, each taken with the board stopped; for the first, the
    images on the stack and the registers."""
    status = qmp.execute("query-status")["status"]
    lines = [f"--- processors (the board is {status}) ---"]
    details = []
    for number in range(SAMPLES):
        if number:
            sleep(SAMPLE_INTERVAL)
        if status == "running":
            qmp.execute("stop")
        try:
            for processor in read(qmp):
                placer = Placer(qmp, processor, scratch, firmware, build)
                state = "running"
                if processor.in_smm or processor.halted:
                    state = "in SMM" if processor.in_smm else "halted"
                where = f"at {processor.rip:#x} {placer.place(processor.rip)}"
                lines.append(f"{number}: CPU {processor.index} {state} {where}")
                if number == 0:
                    stack = "\n".join(placer.callers(processor.rsp)) or "nothing in a known image"
                    details.append(
                        f"CPU {processor.index}\n{processor.registers}\nOn its stack:\n{stack}"
                    )
        finally:
            if status == "running":
                qmp.execute("cont")
    return "\n".join([*lines, *details, interrupts(qmp, sleep)])
