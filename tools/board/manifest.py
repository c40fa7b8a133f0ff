"""The build's list of images and raw files, and the choice among them."""

import enum
import json
import uuid
from collections.abc import Collection
from dataclasses import dataclass
from pathlib import Path


class Role(enum.Enum):
    PRODUCT = "product"  # The board's build of a shipped driver.
    BOARD = "board"  # Always on the board.
    TEST = "test"  # On the board when a test asks for it.


@dataclass
class Entry:
    name: str  # "<driver>", or "<driver>-<variant>".
    role: Role
    type: str  # DXE, RUNTIME, SMM, COMBINED, APPLICATION or RAW.
    guid: uuid.UUID | None
    depends: list[uuid.UUID]
    smm_depends: list[uuid.UUID]  # Further ones, of a combined driver's SMM half.
    file: Path
    further_sections: list[Path]  # Of a raw file.
    shipped: Path | None

    @property
    def driver(self) -> str:
        return self.name.partition("-")[0]


class Manifest:
    def __init__(self, path: Path):
        self.entries = [
            Entry(
                name=record["name"],
                role=Role(record["role"]),
                type=record["type"],
                guid=uuid.UUID(record["guid"]) if record.get("guid") else None,
                depends=[uuid.UUID(guid) for guid in record.get("depends", [])],
                smm_depends=[uuid.UUID(guid) for guid in record.get("smm_depends", [])],
                file=Path(record["file"]),
                further_sections=[Path(path) for path in record.get("further_sections", [])],
                shipped=Path(record["shipped"]) if record.get("shipped") else None,
            )
            for record in json.loads(path.read_text())
        ]

    def __getitem__(self, name: str) -> Entry:
        for entry in self.entries:
            if entry.name == name:
                return entry
        raise KeyError(f"the build has no image named {name}")

    def select(self, add: Collection[str] = (), without: Collection[str] = ()) -> list[Entry]:
        """The board's usual files, changed as asked. A variant takes the place of its driver."""
        added = [self[name] for name in add]
        left_out = {self[name].name for name in without} | {entry.driver for entry in added}
        usual = [
            entry
            for entry in self.entries
            if entry.role != Role.TEST and entry.name == entry.driver and entry.name not in left_out
        ]
        return usual + added
