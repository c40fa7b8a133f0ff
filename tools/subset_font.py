#!/usr/bin/python3
"""Cuts a font down to the characters that the firmware can be asked to show."""

import argparse
import logging
from pathlib import Path

from fontTools import subset
from resources import strings

WESTERN = [
    (0x0020, 0x007E),  # ASCII
    (0x00A0, 0x017F),  # Latin-1, with the degree sign, and Latin Extended-A
    (0x2010, 0x2026),  # dashes, quotes, the bullet and the ellipsis
    (0x20AC, 0x20AC),  # the euro sign
    (0x2122, 0x2122),  # the trade mark sign
    (0x2190, 0x2195),  # arrows
    (0x25B2, 0x25C4),  # the triangles that forms use as arrows
]
FIRST_EAST_ASIAN = 0x2E80


def characters_in(files: list[Path]) -> set[int]:
    texts = (text for file in files for s in strings.read(file) for text in s.texts.values())
    return {ord(character) for text in texts for character in text}


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("script", choices=["western", "east-asian"])
    parser.add_argument("font", type=Path)
    parser.add_argument("output", type=Path)
    parser.add_argument("strings", type=Path, nargs="*", help="the .strings files to cover")
    arguments = parser.parse_args()

    used = characters_in(arguments.strings)
    if arguments.script == "western":
        wanted = {code for code in used if code < FIRST_EAST_ASIAN}
        wanted.update(code for first, last in WESTERN for code in range(first, last + 1))
    else:
        # The ideographic space keeps the character map from being empty.
        wanted = {code for code in used if code >= FIRST_EAST_ASIAN} | {0x3000}

    # It warns of every table that it drops.
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    copyright_and_licence = [0, 13, 14]
    options = subset.Options(
        font_number=0, hinting=False, layout_features=[], name_IDs=copyright_and_licence
    )
    options.drop_tables += ["GPOS", "GSUB", "GDEF"]
    font = subset.load_font(str(arguments.font), options, dontLoadGlyphNames=True)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=wanted)
    subsetter.subset(font)
    subset.save_font(font, str(arguments.output), options)


if __name__ == "__main__":
    main()
