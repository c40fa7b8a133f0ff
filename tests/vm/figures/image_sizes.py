"""The code and data of each shipped image, without its artwork."""

import re
import subprocess
from pathlib import Path

from harness import build_folder, manifest

KB = 1024
LARGE_DRIVERS = {"SetupNavigatorDxe", "SetupCanvasDxe"}


def artwork_size(image: Path) -> int:
    """The packer of images ends each source that it writes with the size of its package."""
    command = ["ninja", "-C", build_folder(), "-t", "inputs", image]
    inputs = subprocess.check_output(command, text=True).splitlines()
    sources = {(build_folder() / name).resolve() for name in inputs if name.endswith("_images.cpp")}
    return sum(int(re.search(r"\{Content, (\d+)\}", path.read_text())[1]) for path in sources)


for entry in sorted(manifest().entries, key=lambda entry: entry.name):
    if entry.shipped:
        size = (entry.shipped.stat().st_size - artwork_size(entry.shipped)) / KB
        goal = 256 if entry.driver in LARGE_DRIVERS else 64
        print(f"Figure: {entry.name}, in KB without artwork = {size:.1f}, at most {goal}")
