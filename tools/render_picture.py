#!/usr/bin/python3
"""Renders an SVG file as a picture file, in the format that the output's suffix names."""

import argparse
import io
import subprocess
import sys
from pathlib import Path

from PIL import Image

from resources.palette import Palette, resolve
from resources.source import SourceError

OPTIONS = {".tga": {"compression": "tga_rle"}, ".jpg": {"quality": 90}}


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("source", type=Path)
    parser.add_argument("size", help="such as 480x160")
    parser.add_argument("output", type=Path)
    parser.add_argument("--palette", type=Path, help="the header whose colours the drawing names")
    options = parser.parse_args()

    try:
        palette = Palette(options.palette) if options.palette else None
        drawing = resolve(palette, options.source.read_text(encoding="utf-8"), str(options.source))
    except SourceError as error:
        sys.exit(str(error))
    width, height = options.size.split("x")
    command = ["rsvg-convert", f"--width={width}", f"--height={height}", "-b", "black"]
    png = subprocess.run(command, input=drawing.encode(), stdout=subprocess.PIPE, check=True).stdout
    picture = Image.open(io.BytesIO(png)).convert("RGB")
    picture.save(options.output, **OPTIONS.get(options.output.suffix, {}))


if __name__ == "__main__":
    main()
