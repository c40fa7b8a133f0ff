"""What a firmware build may rely on in every shipped image."""

import subprocess
import unittest
from pathlib import Path

from harness import build_folder, manifest
from harness.pe_headers import SECTION_SIZE, PeHeaders, read_headers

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
DOS_HEADER_SIZE = 64


def headers_of(path: Path) -> PeHeaders:
    headers = read_headers(path.read_bytes())
    assert headers is not None, f"{path} has no PE headers"
    return headers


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
                image = headers_of(entry.shipped)
                self.assertEqual((image.machine, image.magic), (MACHINE_X64, PE32_PLUS))
                self.assertIn(image.subsystem, (BOOT_SERVICE_DRIVER, RUNTIME_DRIVER))
                self.assertEqual(image.directories[IMPORT_DIRECTORY][1], 0)
                self.assertFalse(image.characteristics & RELOCATIONS_STRIPPED)

    def test_can_be_mapped_with_page_protection(self):
        for entry in self.entries:
            with self.subTest(entry.name):
                image = headers_of(entry.shipped)
                self.assertTrue(image.dll_characteristics & NX_COMPATIBLE)
                self.assertEqual(image.section_alignment, PAGE)
                for section in image.sections:
                    flags = section.characteristics
                    self.assertEqual(section.address % PAGE, 0, section.name)
                    self.assertFalse(flags & EXECUTABLE and flags & WRITABLE, section.name)

    def test_carry_only_what_is_loaded(self):
        for entry in self.entries:
            with self.subTest(entry.name):
                image = headers_of(entry.shipped)
                self.assertEqual(image.directories[DEBUG_DIRECTORY][1], 0)
                names = {section.name.rstrip(b"\0") for section in image.sections}
                self.assertLessEqual(names, SECTIONS)

    def test_spend_no_file_block_on_the_dos_program(self):
        for entry in self.entries:
            with self.subTest(entry.name):
                image = headers_of(entry.shipped)
                end = image.section_table + SECTION_SIZE * len(image.sections)
                least = DOS_HEADER_SIZE + end - image.file_header
                blocks = -(-least // image.file_alignment)
                self.assertEqual(image.headers_size, blocks * image.file_alignment)

    def test_tool_interface_keeps_one_copy_of_its_handlers_repeated_runs(self):
        # Its build asks for the outliner on CMake's one combined source of the handlers, by that
        # file's path; were CMake to name the file otherwise, the image would grow back unnoticed.
        (link_map,) = build_folder().rglob("ToolInterfaceSmm.shipped.lldmap")
        self.assertIn("OUTLINED_FUNCTION", link_map.read_text())

    def test_contain_no_board_code(self):
        for entry in self.entries:
            with self.subTest(entry.name):
                self.assertEqual(board_sources(entry.shipped), [])
                # The same question about the board's build shows that it can be answered.
                self.assertNotEqual(board_sources(entry.file), [])


if __name__ == "__main__":
    unittest.main()
