#!/usr/bin/python3
"""Packs the board's firmware from the images that the build lists."""

import argparse
from pathlib import Path

from board import firmware
from board.manifest import Manifest


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("manifest", type=Path)
    parser.add_argument("output", type=Path)
    options = parser.parse_args()
    options.output.parent.mkdir(parents=True, exist_ok=True)
    options.output.write_bytes(firmware.pack(Manifest(options.manifest).select()))


if __name__ == "__main__":
    main()
