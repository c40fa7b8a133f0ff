"""What a firmware build may rely on in every shipped image."""

import struct
import subprocess
import unittest
from pathlib import Path

from harness import build_folder, manifest

SOURCE = Path(__file__).resolve().parents[2]

MACHINE_X64 = 0x8664
PE32_PLUS = 0x20B
RELOCATIONS_STRIPPED = 0x0001
NX_COMPATIBLE = 0x0100
BOOT_SERVICE_DRIVER, RUNTIME_DRIVER = 11, 12
IMPORT_DIRECTORY, DEBUG_DIRECTORY = 1, 6
# Code, constants, variables and relocations; nothing that a loader skips.
SECTIONS = {b".text", b".rdata", b".data", b".reloc"}
EXECUTABLE, WRITABLE = 0x20000000, 0x80000000
PAGE = 0x1000


class PeImage:
    def __init__(self, path: Path):
        data = path.read_bytes()
        (at,) = struct.unpack_from("<I", data, 0x3C)
        self.signatures = (data[:2], data[at : at + 4])
        self.machine, section_count, optional_size, self.characteristics = struct.unpack_from(
            "<HH12xHH", data, at + 4
        )
        at += 24
        self.magic, self.section_alignment, self.subsystem, self.dll_characteristics = (
            struct.unpack_from("<H30xI32xHH", data, at)
        )
        self.directory_sizes = struct.unpack_from("<" + "4xI" * 16, data, at + 112)
        table = data[at + optional_size :][: 40 * section_count]
        self.sections = list(struct.iter_unpack("<8s4xI20xI", table))


def board_sources(image: Path) -> list[str]:
    """The files under board/ that the image is made from."""
    command = ["ninja", "-C", build_folder(), "-t", "inputs"]
    inputs = subprocess.check_output([*command, ninja_name(image)], text=True).splitlines()
    return [path for path in inputs if Path(path).is_relative_to(SOURCE / "board")]


def ninja_name(path: Path) -> Path:
    return path.relative_to(build_folder()) if path.is_relative_to(build_folder()) else path


class ShippedImages(unittest.TestCase):
    def setUp(self):
        self.entries = [entry for entry in manifest().entries if entry.shipped]
        self.assertTrue(self.entries)

    def test_are_relocatable_x64_drivers_without_imports(self):
        for entry in self.entries:
            with self.subTest(entry.name):
                image = PeImage(entry.shipped)
                self.assertEqual(image.signatures, (b"MZ", b"PE\0\0"))
                self.assertEqual((image.machine, image.magic), (MACHINE_X64, PE32_PLUS))
                self.assertIn(image.subsystem, (BOOT_SERVICE_DRIVER, RUNTIME_DRIVER))
                self.assertEqual(image.directory_sizes[IMPORT_DIRECTORY], 0)
                self.assertFalse(image.characteristics & RELOCATIONS_STRIPPED)

    def test_can_be_mapped_with_page_protection(self):
        for entry in self.entries:
            with self.subTest(entry.name):
                image = PeImage(entry.shipped)
                self.assertTrue(image.dll_characteristics & NX_COMPATIBLE)
                self.assertEqual(image.section_alignment, PAGE)
                for name, address, flags in image.sections:
                    self.assertEqual(address % PAGE, 0, name)
                    self.assertFalse(flags & EXECUTABLE and flags & WRITABLE, name)

    def test_carry_only_what_is_loaded(self):
        for entry in self.entries:
            with self.subTest(entry.name):
                image = PeImage(entry.shipped)
                self.assertEqual(image.directory_sizes[DEBUG_DIRECTORY], 0)
                names = {name.rstrip(b"\0") for name, _, _ in image.sections}
                self.assertLessEqual(names, SECTIONS)

    def test_contain_no_board_code(self):
        for entry in self.entries:
            with self.subTest(entry.name):
                self.assertEqual(board_sources(entry.shipped), [])
                # The same question about the board's build shows that it can be answered.
                self.assertNotEqual(board_sources(entry.file), [])


if __name__ == "__main__":
    unittest.main()
