"""The functions of our images, from the linker's maps."""

import bisect
import functools
import re
import subprocess
from pathlib import Path

from .pe_headers import read_headers

MAP_LINE = re.compile(r" ([0-9a-f]{4}):([0-9a-f]{8}) ([0-9a-f]+)H \.text\$(\S+)\s+CODE")


@functools.cache
def functions(image: Path, build: Path) -> list[tuple[int, int, str]]:
    """(address in the image, size, mangled name) of each function, in the order of their
    addresses, from the map that the build has linked the image with."""
    (link_map,) = build.rglob(f"{image.stem}.board.map")
    headers = read_headers(image.read_bytes())
    # The map numbers the sections from one.
    sections = {number: section.address for number, section in enumerate(headers.sections, 1)}
    found = []
    for match in MAP_LINE.finditer(link_map.read_text()):
        if size := int(match[3], 16):
            found.append((sections[int(match[1], 16)] + int(match[2], 16), size, match[4]))
    return sorted(found)


def function_at(table: list[tuple[int, int, str]], address: int) -> str | None:
    """The mangled name of the function that holds the address in the image."""
    index = bisect.bisect_right(table, (address, float("inf"))) - 1
    if index >= 0 and address < table[index][0] + table[index][1]:
        return table[index][2]
    return None


def demangled(names: list[str]) -> list[str]:
    result = subprocess.run(
        ["llvm-cxxfilt-19"], input="\n".join(names), capture_output=True, text=True
    )
    return result.stdout.splitlines()
