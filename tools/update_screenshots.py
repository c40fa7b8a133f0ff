"""Copies the pictures that the board's setup test has taken into docs/screenshots/."""

import sys
from pathlib import Path

from PIL import Image

SHOWN = ["configuration", "drop-down", "confirmation", "date", "front-page", "boot-menu"]
TARGET = Path(__file__).resolve().parents[1] / "docs/screenshots"


def main(source: Path) -> None:
    TARGET.mkdir(exist_ok=True)
    for name in SHOWN:
        with Image.open(source / f"setup-{name}.png") as picture:
            picture.save(TARGET / f"{name}.png", optimize=True)


if __name__ == "__main__":
    main(Path(sys.argv[1]))
