"""The headers of a PE32+ image, from a file or from memory, as far as the tests read them."""

import struct
from dataclasses import dataclass

SECTION_SIZE = 40


@dataclass
class Section:
    name: bytes  # As stored: eight bytes, padded with zeros.
    size: int
    address: int
    file_size: int
    file_offset: int
    characteristics: int

    def holds(self, address: int) -> bool:
        return self.address <= address < self.address + self.size


@dataclass
class PeHeaders:
    # Offsets from the start of the image.
    file_header: int
    optional_header: int
    section_table: int

    machine: int
    characteristics: int
    optional_size: int
    magic: int
    entry: int
    section_alignment: int
    file_alignment: int
    image_size: int
    headers_size: int
    subsystem: int
    dll_characteristics: int
    directories: list[tuple[int, int]]  # Address and size of each.
    sections: list[Section]


def read_headers(data: bytes) -> PeHeaders | None:
    """None for bytes that do not start with the DOS and PE signatures, or that end within the
    headers."""
    try:
        return _read(data)
    except struct.error:
        return None


def _read(data: bytes) -> PeHeaders | None:
    if data[:2] != b"MZ":
        return None
    (at,) = struct.unpack_from("<I", data, 0x3C)
    if data[at : at + 4] != b"PE\0\0":
        return None
    machine, count, optional_size, characteristics = struct.unpack_from("<HH12xHH", data, at + 4)
    optional = at + 24
    (magic,) = struct.unpack_from("<H", data, optional)
    entry = struct.unpack_from("<I", data, optional + 16)[0]
    section_alignment, file_alignment = struct.unpack_from("<II", data, optional + 32)
    image_size, headers_size = struct.unpack_from("<II", data, optional + 56)
    subsystem, dll_characteristics = struct.unpack_from("<HH", data, optional + 68)
    (directory_count,) = struct.unpack_from("<I", data, optional + 108)
    directories = list(struct.iter_unpack("<II", _cut(data, optional + 112, 8 * directory_count)))
    table = optional + optional_size
    sections = [
        Section(name, size, address, file_size, file_offset, flags)
        for name, size, address, file_size, file_offset, flags in struct.iter_unpack(
            "<8s4I12xI", _cut(data, table, SECTION_SIZE * count)
        )
    ]
    return PeHeaders(
        at,
        optional,
        table,
        machine,
        characteristics,
        optional_size,
        magic,
        entry,
        section_alignment,
        file_alignment,
        image_size,
        headers_size,
        subsystem,
        dll_characteristics,
        directories,
        sections,
    )


def _cut(data: bytes, start: int, size: int) -> bytes:
    if start + size > len(data):
        raise struct.error("the headers end early")
    return data[start : start + size]
