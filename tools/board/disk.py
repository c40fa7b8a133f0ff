"""The board's disk: a GPT with one EFI system partition, read and written with mtools."""

import os
import struct
import subprocess
import uuid
import zlib
from pathlib import Path

SECTOR = 512
MEGABYTE = 1 << 20
PARTITION_START = MEGABYTE
FREE_SPACE = 128 * MEGABYTE

ENTRY_COUNT = 128
ENTRY_SIZE = 128
TABLE_SECTORS = ENTRY_COUNT * ENTRY_SIZE // SECTOR

SYSTEM_PARTITION_TYPE = uuid.UUID("c12a7328-f81f-11d2-ba4b-00a0c93ec93b")
# Fixed, so that a stored boot option still finds the partition on a new disk.
DISK_GUID = uuid.UUID("5d0f6b1e-7c58-4a53-9d0e-3b6f1c2a8e41")
PARTITION_GUID = uuid.UUID("a3c1e9d4-26b7-4f80-b5a2-91e07d4c6f13")


def _protective_mbr(sectors: int) -> bytes:
    entry = struct.pack("<B3sB3sII", 0, b"\0\2\0", 0xEE, b"\xff\xff\xff", 1, sectors - 1)
    return (bytes(446) + entry).ljust(510, b"\0") + b"\x55\xaa"


def _partition_table(first: int, last: int) -> bytes:
    entry = SYSTEM_PARTITION_TYPE.bytes_le + PARTITION_GUID.bytes_le
    entry += struct.pack("<QQQ", first, last, 0) + "EFI system partition".encode("utf-16le")
    return entry.ljust(ENTRY_COUNT * ENTRY_SIZE, b"\0")


def _gpt_header(sectors: int, own: int, other: int, table_at: int, table: bytes) -> bytes:
    def header(checksum: int) -> bytes:
        start = struct.pack("<8sIIII", b"EFI PART", 0x10000, 92, checksum, 0)
        usable = struct.pack("<QQQQ", own, other, 2 + TABLE_SECTORS, sectors - 2 - TABLE_SECTORS)
        entries = struct.pack("<QIII", table_at, ENTRY_COUNT, ENTRY_SIZE, zlib.crc32(table))
        return start + usable + DISK_GUID.bytes_le + entries

    return header(zlib.crc32(header(0)))


class Disk:
    """Paths on the partition are written with slashes: "EFI/BOOT/BOOTX64.EFI"."""

    def __init__(self, path: Path):
        self.path = path

    def format(self, content_size: int = 0) -> None:
        """Makes an empty partition with room for that much content, and to spare."""
        partition_sectors = (content_size // MEGABYTE * MEGABYTE + FREE_SPACE) // SECTOR
        first = PARTITION_START // SECTOR
        sectors = 2 * first + partition_sectors
        last = sectors - 1
        table = _partition_table(first, first + partition_sectors - 1)
        pieces = {
            0: _protective_mbr(sectors),
            1: _gpt_header(sectors, 1, last, 2, table),
            2: table,
            last - TABLE_SECTORS: table,
            last: _gpt_header(sectors, last, 1, last - TABLE_SECTORS, table),
        }
        with self.path.open("wb") as file:
            file.truncate(sectors * SECTOR)
            for sector, data in pieces.items():
                file.seek(sector * SECTOR)
                file.write(data)
        geometry = ["-T", str(partition_sectors), "-h", "64", "-s", "32", "-H", str(first)]
        self._run("mformat", "-F", *geometry, "-v", "ESP", "::")

    def copy_folder(self, folder: Path) -> None:
        """Copies the folder's content to the root, over what is there."""
        entries = sorted(str(entry) for entry in folder.resolve().iterdir())
        if entries:
            self._run("mcopy", "-s", "-D", "o", *entries, "::/")

    def write(self, path: str, data: bytes) -> None:
        for folder in reversed(Path(path).parents[:-1]):
            if not self.exists(str(folder)):
                self._run("mmd", f"::/{folder}")
        self._run("mcopy", "-D", "o", "-", f"::/{path}", data=data)

    def read(self, path: str) -> bytes:
        return self._run("mcopy", f"::/{path}", "-").stdout

    def exists(self, path: str) -> bool:
        return self._run("mdir", "-b", f"::/{path}", check=False).returncode == 0

    def names(self, folder: str) -> list[str]:
        lines = self._run("mdir", "-b", f"::/{folder}").stdout.decode().splitlines()
        return sorted(Path(line).name for line in lines)

    def _run(self, tool: str, *arguments: str, data: bytes = b"", check: bool = True):
        result = subprocess.run(
            [tool, "-i", f"{self.path}@@{PARTITION_START}", *arguments],
            input=data,
            capture_output=True,
            env={**os.environ, "MTOOLS_SKIP_CHECK": "1", "LC_ALL": "C.UTF-8"},
        )
        if check and result.returncode != 0:
            raise OSError(f"{tool} {' '.join(arguments)}: {result.stderr.decode().strip()}")
        return result
