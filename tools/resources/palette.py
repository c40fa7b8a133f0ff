"""Reads the palette header, whose colours the image lists and their drawings name as "$Name"."""

import re
from pathlib import Path

from .source import SourceError

DECLARATION = re.compile(r"inline constexpr Color ([A-Z][A-Za-z0-9]*) = 0x([0-9A-F]{8});")
REFERENCE = re.compile(r"\$([A-Za-z0-9]*)")
OPAQUE = "FF"


class Palette:
    def __init__(self, file: Path):
        self.file = file
        self.colors: dict[str, str] = {}
        for number, line in enumerate(file.read_text(encoding="utf-8").split("\n"), 1):
            if not line.startswith("inline constexpr"):
                continue
            match = DECLARATION.fullmatch(line)
            if not match:
                raise SourceError(f"{file}:{number}: error: cannot read the colour {line!r}")
            self.colors[match[1]] = match[2]
        if not self.colors:
            raise SourceError(f"{file}: error: no colours")

    def rgb(self, name: str) -> str:
        """The colour as "#RRGGBB". Images have no alpha, so the colour must be opaque."""
        argb = self.colors.get(name)
        if argb is None:
            raise SourceError(f"the palette has no colour ${name}")
        if not argb.startswith(OPAQUE):
            raise SourceError(f"${name} is not opaque, and images have no alpha")
        return "#" + argb[2:]

    def resolve(self, text: str) -> str:
        """Puts the colours in place of the names."""
        return REFERENCE.sub(lambda match: self.rgb(match[1]), text)


def resolve(palette: Palette | None, text: str, where: str) -> str:
    if REFERENCE.search(text) is None:
        return text
    if palette is None:
        raise SourceError(f"{where}: error: names a colour, but no palette was given")
    try:
        return palette.resolve(text)
    except SourceError as error:
        raise SourceError(f"{where}: error: {error}") from None
