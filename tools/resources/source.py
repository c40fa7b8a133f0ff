"""What the resource source formats have in common."""

import re
from collections.abc import Iterator
from dataclasses import dataclass
from pathlib import Path


class SourceError(Exception):
    pass


@dataclass
class Line:
    file: Path
    number: int
    text: str

    def error(self, message: str) -> SourceError:
        return SourceError(f"{self.file}:{self.number}: error: {message}")


def lines(file: Path) -> Iterator[Line]:
    """The lines that are neither empty nor comments."""
    for number, text in enumerate(file.read_text(encoding="utf-8").split("\n"), 1):
        text = text.strip()
        if text and not text.startswith("#"):
            yield Line(file, number, text)


def name_and_id(line: Line, earlier: list) -> tuple[str, int, str]:
    """Reads `Name` or `Name = id`, and returns the rest of the line too. Ids count up from 1."""
    match = re.fullmatch(r"([A-Z]\w*)(?:\s*=\s*(\d+))?(?:\s+(.*))?", line.text)
    if not match:
        raise line.error("expected a name")
    next_id = earlier[-1].id + 1 if earlier else 1
    name, number = match[1], int(match[2] or next_id)
    if any(entry.name == name for entry in earlier):
        raise line.error(f"{name} is defined twice")
    if not next_id <= number <= 0xFFFF:
        raise line.error(f"the id must be between {next_id} and 65535")
    return name, number, match[3] or ""
