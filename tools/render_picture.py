#!/usr/bin/python3
"""Renders an SVG file as a picture file, in the format that the output's suffix names."""

import argparse
import io
import subprocess
from pathlib import Path

from PIL import Image

OPTIONS = {".tga": {"compression": "tga_rle"}, ".jpg": {"quality": 90}}


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("source", type=Path)
    parser.add_argument("size", help="such as 480x160")
    parser.add_argument("output", type=Path)
    options = parser.parse_args()

    width, height = options.size.split("x")
    command = ["rsvg-convert", f"--width={width}", f"--height={height}", "-b", "black"]
    png = subprocess.run([*command, options.source], stdout=subprocess.PIPE, check=True).stdout
    picture = Image.open(io.BytesIO(png)).convert("RGB")
    picture.save(options.output, **OPTIONS.get(options.output.suffix, {}))


if __name__ == "__main__":
    main()
