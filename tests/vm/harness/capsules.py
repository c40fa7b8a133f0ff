"""Capsule files, as an operating system leaves them on the EFI system partition."""

import random
import struct
import uuid
from collections.abc import Callable

from .signing import sign

RETIMER = uuid.UUID("832af090-2ef9-7c47-8f6d-b405c8c7f156")
UX = uuid.UUID("3b8c8162-188c-46a4-aec9-be43f1d65697")
SYSTEM_FIRMWARE = uuid.UUID("d7aa3b16-b0b1-4e82-8fda-aefd9ea0df2a")

FOLDER = "EFI/UpdateCapsule"
# The name under which the firmware itself stores a capsule for the next boot.
FIRST_FILE = f"{FOLDER}/CapsuleUpdateFile0000.bin"
# Bits of `OsIndications` and `OsIndicationsSupported`.
FILE_DELIVERY = 0x04
RESULT_VARIABLES = 0x10
# The request: write this to /sys/firmware/efi/efivars/<name>. It starts with the attributes.
OS_INDICATIONS = "OsIndications-8be4df61-93ca-11d2-aa0d-00e098032b8c"
DELIVERY_REQUEST = struct.pack("<IQ", 7, FILE_DELIVERY)

PERSIST_ACROSS_RESET = 0x10000
HEADER = struct.Struct("<16sIII")
PAGE = 4096
# The header of an NVM image, which is not written to the retimer.
NVM_DATA_START = 16


def capsule(guid: uuid.UUID, body: bytes, flags: int = PERSIST_ACROSS_RESET) -> bytes:
    return HEADER.pack(guid.bytes_le, HEADER.size, flags, HEADER.size + len(body)) + body


def retimer_firmware(version: int, size: int = PAGE) -> bytes:
    """What the retimer's NVM holds after the update. Version 312 is 3.12."""
    data = bytearray(random.Random(version).randbytes(size))
    data[8:12] = bytes([version // 100, 0, int(f"{version % 100}", 16), 0])
    return bytes(data)


def retimer_blocks(version: int, firmware: bytes) -> bytes:
    image = struct.pack("<I", NVM_DATA_START).ljust(NVM_DATA_START, b"\0") + firmware
    nvm = struct.pack("<16s4xI", b"$_IFLASH_RETIMER", len(image)) + image
    return nvm + struct.pack("<16s8xH", b"$_RETIMER_PARAM_", version)


def executable(content: bytes) -> bytes:
    """A PE32+ application whose only section holds the content. It must never be started."""
    size = -(-len(content) // PAGE) * PAGE
    optional = struct.pack("<H2x5IQII", 0x20B, 0, size, 0, PAGE, PAGE, 0, PAGE, PAGE)
    optional += struct.pack("<16x3IH38xI", PAGE + size, PAGE, 0, 10, 16) + bytes(16 * 8)
    headers = struct.pack("<2s58xI", b"MZ", 64)
    headers += struct.pack("<4sHH12xHH", b"PE", 0x8664, 1, len(optional), 0x22) + optional
    headers += struct.pack("<8s4I12xI", b".update", size, PAGE, size, PAGE, 0x40000040)
    return headers.ljust(PAGE, b"\0") + content.ljust(size, b"\0")


def retimer_capsule(
    version: int, firmware: bytes | None = None, seal: Callable[[bytes], bytes] = sign
) -> bytes:
    """A board with `secure_boot=True` applies it, unless `seal` does something else than sign."""
    blocks = retimer_blocks(version, firmware or retimer_firmware(version))
    return capsule(RETIMER, seal(executable(blocks)))
