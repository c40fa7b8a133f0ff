#!/usr/bin/python3
"""Turns a resource into a C++ source and header. See tools/resources/README.md."""

import argparse
import sys
from pathlib import Path

from resources import cpp, images, strings
from resources.palette import Palette
from resources.source import SourceError


def parse() -> argparse.Namespace:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("kind", choices=["strings", "images", "file"])
    parser.add_argument("source", type=Path)
    parser.add_argument("symbol", help="the qualified name of the bytes, such as qyx::logo::Strings")
    parser.add_argument("header", type=Path, help="the source and dependency files go beside it")
    parser.add_argument("--palette", type=Path, help="the header whose colours images name as $Name")
    return parser.parse_args()


def main() -> int:
    options = parse()
    ids = None
    inputs = [options.source]
    try:
        if options.kind == "strings":
            table = strings.read(options.source)
            data = strings.pack(table)
            ids = cpp.Ids("string_id", "EFI_STRING_ID", {s.name: s.id for s in table})
        elif options.kind == "images":
            palette = Palette(options.palette) if options.palette else None
            table = images.read(options.source, palette)
            data = images.pack(table)
            ids = cpp.Ids("image_id", "EFI_IMAGE_ID", {i.name: i.id for i in table})
            inputs += [image.file for image in table]
            inputs += [options.palette] if options.palette else []
        else:
            data = options.source.read_bytes()
    except SourceError as error:
        sys.exit(str(error))
    cpp.write(options.header, options.symbol, data, ids, inputs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
