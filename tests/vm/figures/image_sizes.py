"""The code and data of each shipped image, without its artwork, beside its goal. An image that
misses its goal is shown by part as well: its own code, the runtime, each library, and what the
file format adds. Its floor is what it would weigh with no code of its own, since that much comes
with the libraries and the runtime that it links."""

import re
import subprocess
from collections import Counter
from pathlib import Path

from harness import build_folder, manifest

KB = 1024
GOALS = {"ToolInterfaceSmm": 64, "SetupNavigatorDxe": 240, "SetupCanvasDxe": 240}
OTHER_GOAL = 64
# A piece of a section: address, size, alignment, then the object and the section it came from.
PIECE = re.compile(r"^[0-9a-f]{8} ([0-9a-f]{8}) +\d+ {9}(\S+?):\((\S+)\)$", re.MULTILINE)
# In the first map: a public or static symbol and the library and object that define it.
SYMBOL = re.compile(r"^ [0-9a-f]{4}:[0-9a-f]{8} +(\S+) +[0-9a-f]{16} +(?:f )?(\S+):(\S+)$", re.M)
RUNTIME = "runtime"
FORMAT = "headers and alignment"
# Why a part of an image that misses its goal cannot shrink without changing what the image does.
REASONS = {
    "ToolInterfaceSmm": {
        RUNTIME: "start, memory, protocols, copies",
        "library flash_device": "detection runs in each image that links it; the marker's fallback",
        "library spi_flash": "detection reads the part through it; the descriptor gives the sizes",
        "library firmware_info": "the texts of command 0x11, the update marker and its progress",
        "library variable_store": "purify, resized variables and the key copy walk the stores",
        "library variable": "the variable commands, and the progress written through an SMI",
        "library flash_map": "every region is found in the map",
        "library ec": "the embedded controller's idle and its commands",
        "library waypoint": "the hooks of authentication",
        "library chipset": "the flash access bit that the flash commands set",
        FORMAT: "512 bytes of PE headers, each section padded to 512 bytes; 4 KB sections in memory "
        "keep the loader's protection",
    }
}


def artwork_size(image: Path) -> int:
    """The packer of images ends each source that it writes with the size of its package."""
    command = ["ninja", "-C", build_folder(), "-t", "inputs", image]
    inputs = subprocess.check_output(command, text=True).splitlines()
    sources = {(build_folder() / name).resolve() for name in inputs if name.endswith("_images.cpp")}
    return sum(int(re.search(r"\{Content, (\d+)\}", path.read_text())[1]) for path in sources)


def part_of_library(library: str, driver: str) -> str:
    if library in ("platform", "image_runtime"):
        return RUNTIME
    if library in ("native_backend", "board_backend"):
        return "hardware access"
    if not library:
        return "unattributed"
    if (build_folder() / "library" / library).is_dir():
        return f"library {library}"
    return f"own code ({library})" if library != driver else "own code"


def libraries_of(link_map: Path, driver: str) -> dict[str, str]:
    """The library of each object of the image. The second map names members of a library by
    their own names, which two libraries may share; the first tells them apart by symbol."""
    command = ["ninja", "-C", build_folder(), "-t", "commands", f"{driver_target(link_map)}"]
    link = subprocess.check_output(command, text=True).splitlines()[-1]
    owners: dict[str, set[str]] = {}
    for archive in re.findall(r"(\S+)\.a\b", link):
        listing = subprocess.check_output(["llvm-ar-19", "t", build_folder() / f"{archive}.a"])
        for member in listing.decode().split():
            owners.setdefault(member, set()).add(Path(archive).name.removeprefix("lib"))
    return {member: libraries.pop() for member, libraries in owners.items() if len(libraries) == 1}


def driver_target(link_map: Path) -> str:
    return link_map.name.removesuffix(".lldmap")


def parts(image: Path, driver: str) -> Counter:
    """Bytes by part, from the linker's maps, with the artwork taken out."""
    (link_map,) = build_folder().rglob(f"{image.stem}.shipped.lldmap")
    by_symbol = {
        symbol: library.removeprefix("lib")
        for symbol, library, _ in SYMBOL.findall(link_map.with_suffix(".map").read_text())
    }
    libraries = libraries_of(link_map, driver)
    sizes = Counter()
    for size, source, section in PIECE.findall(link_map.read_text()):
        member = Path(source).name
        if "/" in source:
            library = "image_runtime" if "image_runtime" in source else driver
        else:
            library = libraries.get(member) or by_symbol.get(section.partition("$")[2], "")
        sizes[part_of_library(library, driver)] += int(size, 16)
    artwork = artwork_size(image)
    for part in [part for part in sizes if part.endswith("_images)")]:
        sizes[part] -= artwork
        if sizes[part] <= 0:
            del sizes[part]
    sizes[FORMAT] = image.stat().st_size - artwork - sum(sizes.values())
    return sizes


for entry in sorted(manifest().entries, key=lambda entry: entry.name):
    if not entry.shipped:
        continue
    size = entry.shipped.stat().st_size - artwork_size(entry.shipped)
    goal = GOALS.get(entry.driver, OTHER_GOAL)
    if size <= goal * KB:
        print(f"Figure: {entry.name}, in KB without artwork = {size / KB:.1f}, at most {goal}")
        continue
    by_part = parts(entry.shipped, entry.driver)
    floor = sum(bytes for part, bytes in by_part.items() if not part.startswith("own code"))
    print(
        f"Figure: {entry.name}, in KB without artwork = {size / KB:.1f}, at most {goal}, "
        f"floor {floor / KB:.1f}"
    )
    for part, bytes in by_part.most_common():
        if bytes:
            reason = REASONS.get(entry.driver, {}).get(part)
            what = f"{part} ({reason})" if reason else part
            print(f"Figure: {entry.name}: {what}, in KB = {bytes / KB:.1f}")
