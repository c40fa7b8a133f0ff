"""Reads an .images file, renders its SVG files and packs them as an HII image package."""

import io
import re
import struct
import subprocess
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path

from PIL import Image, ImageChops

from . import hii, source
from .palette import Palette, resolve

ICON_PREFIX = "icon:"
ICON_FOLDER = Path("/usr/share/bootstrap-icons/svg")
PACKAGE_IMAGES = 0x06
BLOCK_24BIT = 0x16
BLOCK_24BIT_TRANSPARENT = 0x17

# The least alpha that keeps a pixel, when its colour has been blended with a matte and when not.
MATTE_THRESHOLD = 8
PLAIN_THRESHOLD = 128

# The id of a picture's alpha plane, counted from its own.
ALPHA_PLANE_OFFSET = 0x100


@dataclass
class Picture:
    name: str
    id: int
    width: int
    height: int
    file: Path
    color: str | None = None
    matte: str | None = None
    background: str | None = None
    alpha: bool = False
    palette: Palette | None = None


def read_picture(line: source.Line, earlier: list[Picture], palette: Palette | None) -> Picture:
    name, number, rest = source.name_and_id(line, earlier)
    match = re.fullmatch(r"(\d+)x(\d+)\s+(\S+)(.*)", rest)
    if not match:
        raise line.error("expected WIDTHxHEIGHT and a file")
    if match[3].startswith(ICON_PREFIX):
        file = ICON_FOLDER / (match[3].removeprefix(ICON_PREFIX) + ".svg")
    else:
        file = line.file.parent / match[3]
    if not file.is_file():
        raise line.error(f"{file} does not exist")
    picture = Picture(name, number, int(match[1]), int(match[2]), file, palette=palette)
    for word in match[4].split():
        if word == "alpha":
            picture.alpha = True
            continue
        option = re.fullmatch(r"(color|matte|background)=(#[0-9A-Fa-f]{6}|\$\w+)", word)
        if not option:
            raise line.error(f"cannot read the option {word}")
        setattr(picture, option[1], resolve(palette, option[2], f"{line.file}:{line.number}"))
    return picture


def read(file: Path, palette: Palette | None = None) -> list[Picture]:
    table: list[Picture] = []
    for line in source.lines(file):
        table.append(read_picture(line, table, palette))
    if not table:
        raise source.SourceError(f"{file}: error: no images")
    if any(picture.alpha for picture in table) and table[-1].id > ALPHA_PLANE_OFFSET:
        raise source.SourceError(f"{file}: error: the ids run into those of the alpha planes")
    return table


def render(picture: Picture) -> Image.Image:
    svg = picture.file.read_text(encoding="utf-8")
    if picture.color:
        svg = svg.replace("currentColor", picture.color)
    svg = resolve(picture.palette, svg, str(picture.file))
    command = ["rsvg-convert", f"--width={picture.width}", f"--height={picture.height}"]
    png = subprocess.run(command, input=svg.encode(), stdout=subprocess.PIPE, check=True).stdout
    return Image.open(io.BytesIO(png)).convert("RGBA")


def over(color: str, image: Image.Image) -> Image.Image:
    return Image.alpha_composite(Image.new("RGBA", image.size, color), image).convert("RGB")


def key_out(image: Image.Image, matte: str | None) -> Image.Image:
    """Black stands for transparent, so what is really black gets a trace of blue."""
    threshold = MATTE_THRESHOLD if matte else PLAIN_THRESHOLD
    kept = image.getchannel("A").point(lambda alpha: 255 if alpha >= threshold else 0)
    colors = over(matte, image) if matte else image.convert("RGB")
    colors = ImageChops.lighter(colors, Image.new("RGB", image.size, (0, 0, 1)))
    return Image.composite(colors, Image.new("RGB", image.size), kept)


def block(kind: int, pixels: Image.Image) -> bytes:
    return struct.pack("<BHH", kind, *pixels.size) + pixels.tobytes("raw", "BGR")


def blocks_of(picture: Picture) -> dict[int, bytes]:
    image = render(picture)
    if picture.alpha:
        # The renderer's colours are inexact where the alpha is low.
        colors = Image.new("RGB", image.size, picture.color) if picture.color else image
        plane = image.getchannel("A")
        return {
            picture.id: block(BLOCK_24BIT, colors.convert("RGB")),
            picture.id + ALPHA_PLANE_OFFSET: block(BLOCK_24BIT, plane.convert("RGB")),
        }
    if picture.background or image.getchannel("A").getextrema()[0] == 255:
        return {picture.id: block(BLOCK_24BIT, over(picture.background or "black", image))}
    return {picture.id: block(BLOCK_24BIT_TRANSPARENT, key_out(image, picture.matte))}


def pack(table: list[Picture]) -> bytes:
    blocks: dict[int, bytes] = {}
    with ThreadPoolExecutor(max_workers=4) as pool:
        for packed in pool.map(blocks_of, table):
            blocks |= packed
    offsets = struct.Struct("<II")
    no_palettes = 0
    header = offsets.pack(hii.HEADER_SIZE + offsets.size, no_palettes)
    return hii.package(PACKAGE_IMAGES, header + hii.blocks(blocks, max(blocks)))
