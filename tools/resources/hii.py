"""The parts of the HII package formats (UEFI 2.8) that string and image packages share."""

import struct

HEADER_SIZE = 4
BLOCK_END = 0x00
BLOCK_SKIP2 = 0x21


def package(kind: int, body: bytes) -> bytes:
    length = HEADER_SIZE + len(body)
    if length >= 1 << 24:
        raise ValueError("an HII package holds less than 16 MiB")
    return struct.pack("<I", length | kind << 24) + body


def blocks(by_id: dict[int, bytes], last_id: int) -> bytes:
    """The blocks in the order of their ids, with skip blocks for the gaps up to `last_id`."""
    result = bytearray()
    next_id = 1
    for number, block in [*sorted(by_id.items()), (last_id + 1, bytes([BLOCK_END]))]:
        if number > next_id:
            result += struct.pack("<BH", BLOCK_SKIP2, number - next_id)
        result += block
        next_id = number + 1
    return bytes(result)
