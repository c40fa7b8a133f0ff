"""Firmware volumes, files and sections, as PI 1.7 volume 3 lays them out."""

import enum
import struct
import uuid
from dataclasses import dataclass

ERASED = b"\xff"
FILE_HEADER_SIZE = 24
FILE_ALIGNMENT = 8
SECTION_HEADER_SIZE = 4
SECTION_ALIGNMENT = 4
LARGEST_SIZE = 0xFFFFFF


class FileType(enum.IntEnum):
    RAW = 0x01
    FREEFORM = 0x02
    DRIVER = 0x07
    APPLICATION = 0x09
    SMM = 0x0A
    VOLUME_IMAGE = 0x0B
    COMBINED = 0x0C
    PAD = 0xF0


class SectionType(enum.IntEnum):
    GUID_DEFINED = 0x02
    PE32 = 0x10
    DXE_DEPEX = 0x13
    USER_INTERFACE = 0x15
    VOLUME_IMAGE = 0x17
    RAW = 0x19
    SMM_DEPEX = 0x1C


class VolumeFull(Exception):
    pass


def _pad(data: bytes, alignment: int, filler: bytes) -> bytes:
    return data + filler * (-len(data) % alignment)


def _size_field(size: int) -> bytes:
    if size >= LARGEST_SIZE:
        raise VolumeFull(f"{size} bytes do not fit a file or section")
    return size.to_bytes(3, "little")


@dataclass
class Section:
    type: int
    body: bytes


def read_sections(data: bytes) -> list[Section]:
    sections = []
    at = 0
    while at + SECTION_HEADER_SIZE <= len(data):
        size = int.from_bytes(data[at : at + 3], "little")
        if size < SECTION_HEADER_SIZE:
            raise ValueError(f"malformed section at {at:#x}")
        sections.append(Section(data[at + 3], data[at + SECTION_HEADER_SIZE : at + size]))
        at += size + -size % SECTION_ALIGNMENT
    return sections


def write_sections(sections: list[Section]) -> bytes:
    data = b""
    for section in sections:
        header = _size_field(SECTION_HEADER_SIZE + len(section.body)) + bytes([section.type])
        data = _pad(data, SECTION_ALIGNMENT, b"\0") + header + section.body
    return data


def name_section(name: str) -> Section:
    return Section(SectionType.USER_INTERFACE, (name + "\0").encode("utf-16le"))


@dataclass
class File:
    guid: uuid.UUID
    type: int
    body: bytes

    @property
    def name(self) -> str | None:
        if self.type in (FileType.RAW, FileType.PAD):
            return None
        for section in read_sections(self.body):
            if section.type == SectionType.USER_INTERFACE:
                return section.body.decode("utf-16le").rstrip("\0")
        return None

    def to_bytes(self) -> bytes:
        no_data_checksum = 0xAA
        header_and_data_valid = 0xF8  # The state bits are inverted, as erased flash reads ones.
        guid = self.guid.bytes_le
        rest = bytes([self.type, 0]) + _size_field(FILE_HEADER_SIZE + len(self.body))
        checksums = bytes([-sum(guid + rest) & 0xFF, no_data_checksum])
        return guid + checksums + rest + bytes([header_and_data_valid]) + self.body


FILE_SYSTEM = uuid.UUID("8c8ce578-8a3d-4f1c-9935-896185c32dd3")
BLOCK_SIZE = 0x1000
# Erased bits read one; status, locks and alignment as the host's own volumes have them.
VOLUME_ATTRIBUTES = 0x0004FEFF
VOLUME_HEADER_SIZE = 72


def new_volume(files: list["File"]) -> bytes:
    """A volume of whole blocks that holds the files, none of which may need alignment."""
    body = b"".join(_pad(file.to_bytes(), FILE_ALIGNMENT, ERASED) for file in files)
    size = -(-(VOLUME_HEADER_SIZE + len(body)) // BLOCK_SIZE) * BLOCK_SIZE
    header = bytearray(16) + FILE_SYSTEM.bytes_le + struct.pack("<Q", size) + b"_FVH"
    header += struct.pack("<IHHHBB", VOLUME_ATTRIBUTES, VOLUME_HEADER_SIZE, 0, 0, 0, 2)
    header += struct.pack("<IIII", size // BLOCK_SIZE, BLOCK_SIZE, 0, 0)
    checksum = -sum(struct.unpack(f"<{VOLUME_HEADER_SIZE // 2}H", header)) & 0xFFFF
    struct.pack_into("<H", header, 50, checksum)
    return (bytes(header) + body).ljust(size, ERASED)


class Volume:
    """A volume of a fixed size whose files can be changed. None of them may need alignment."""

    def __init__(self, data: bytes):
        (self.size,) = struct.unpack_from("<Q", data, 32)
        (header_size,) = struct.unpack_from("<H", data, 48)
        self._header = data[:header_size]
        self.files: list[File] = []
        at = header_size
        while data[at : min(at + FILE_HEADER_SIZE, self.size)].strip(ERASED):
            size = int.from_bytes(data[at + 20 : at + 23], "little")
            if size < FILE_HEADER_SIZE:
                raise ValueError(f"malformed file at {at:#x}")
            guid = uuid.UUID(bytes_le=data[at : at + 16])
            self.files.append(File(guid, data[at + 18], data[at + FILE_HEADER_SIZE : at + size]))
            at += size + -size % FILE_ALIGNMENT

    @property
    def used(self) -> int:
        """The bytes that the header and the files take."""
        sizes = (len(_pad(file.to_bytes(), FILE_ALIGNMENT, ERASED)) for file in self.files)
        return len(self._header) + sum(sizes)

    def to_bytes(self) -> bytes:
        files = (_pad(file.to_bytes(), FILE_ALIGNMENT, ERASED) for file in self.files)
        data = self._header + b"".join(files)
        if len(data) > self.size:
            raise VolumeFull(f"the volume lacks {len(data) - self.size} bytes")
        return data.ljust(self.size, ERASED)


def dependency_expression(protocols: list[uuid.UUID]) -> bytes:
    """The expression that holds once all the protocols are installed."""
    push, both, true, end = b"\x02", b"\x03", b"\x06", b"\x08"
    return true + b"".join(push + guid.bytes_le + both for guid in protocols) + end
