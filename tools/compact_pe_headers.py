"""Moves the PE headers of an image up to the end of its DOS header, in place, and drops the file
space that this frees. The linker always writes a DOS program of its own behind the DOS header, and
with it the headers of an image with four sections end 32 bytes past the first 512-byte file
block. No loader of UEFI images runs or reads that program: it finds the PE headers through the
DOS header's pointer. The sections keep their addresses in memory, so what the loader copies of
them is the same byte for byte; only their places in the file move down by what the headers gave
up. Anything else in the headers' block would be lost, so an image with more than zeros behind
its section table is refused rather than compacted.

usage: compact_pe_headers.py IMAGE"""

import struct
import sys
from pathlib import Path

DOS_HEADER_SIZE = 64
PE_POINTER = 0x3C
COFF_HEADER_SIZE = 24  # With the signature.
SECTION_HEADER_SIZE = 40
# Offsets in the optional header of a PE32+ image.
FILE_ALIGNMENT = 36
CHECKSUM = 64
SIZE_OF_HEADERS = 60
DIRECTORY_COUNT = 108
DIRECTORIES = 112
# The directories whose places are offsets in the file rather than addresses in memory.
CERTIFICATES = 4
DEBUG = 6


def compact(image: bytes) -> bytes:
    if image[:2] != b"MZ":
        raise ValueError("no DOS header")
    (pe,) = struct.unpack_from("<I", image, PE_POINTER)
    if image[pe : pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    sections, _, symbols, _, optional_size = struct.unpack_from("<HIIIH", image, pe + 6)
    optional = pe + COFF_HEADER_SIZE
    if struct.unpack_from("<H", image, optional)[0] != 0x20B:
        raise ValueError("not a PE32+ image")
    (alignment,) = struct.unpack_from("<I", image, optional + FILE_ALIGNMENT)
    (headers_size,) = struct.unpack_from("<I", image, optional + SIZE_OF_HEADERS)
    (directory_count,) = struct.unpack_from("<I", image, optional + DIRECTORY_COUNT)
    for index in (CERTIFICATES, DEBUG):
        if index < directory_count:
            place = optional + DIRECTORIES + 8 * index
            if struct.unpack_from("<II", image, place) != (0, 0):
                raise ValueError(f"directory {index} gives offsets in the file")
    if symbols != 0 or struct.unpack_from("<I", image, optional + CHECKSUM)[0] != 0:
        raise ValueError("a symbol table or a checksum would have to follow")

    table_end = optional + optional_size + SECTION_HEADER_SIZE * sections
    headers = image[pe:table_end]
    needed = -(-(DOS_HEADER_SIZE + len(headers)) // alignment) * alignment
    freed = headers_size - needed
    if freed <= 0:
        return image
    if any(image[table_end:headers_size]):
        raise ValueError("the headers' block holds more than the headers")

    compacted = bytearray(image[:DOS_HEADER_SIZE] + headers)
    struct.pack_into("<I", compacted, PE_POINTER, DOS_HEADER_SIZE)
    moved_optional = DOS_HEADER_SIZE + COFF_HEADER_SIZE
    struct.pack_into("<I", compacted, moved_optional + SIZE_OF_HEADERS, needed)
    moved = []
    for index in range(sections):
        raw = moved_optional + optional_size + SECTION_HEADER_SIZE * index + 16
        size, offset = struct.unpack_from("<II", compacted, raw)
        if offset != 0:
            struct.pack_into("<I", compacted, raw + 4, offset - freed)
            moved.append((offset, size))
    compacted += bytes(needed - len(compacted))
    compacted += image[headers_size:]
    # What the loader copies must not have changed.
    for offset, size in moved:
        if compacted[offset - freed : offset - freed + size] != image[offset : offset + size]:
            raise ValueError("a section moved wrongly")
    return bytes(compacted)


if __name__ == "__main__":
    path = Path(sys.argv[1])
    path.write_bytes(compact(path.read_bytes()))
