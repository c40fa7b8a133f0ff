"""What a firmware build may rely on in every shipped image."""

import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from harness import build_folder, manifest
from harness.pe_headers import SECTION_SIZE, PeHeaders, read_headers

SOURCE = Path(__file__).resolve().parents[2]
COMPACT = SOURCE / "tools/compact_pe_headers.py"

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
PE_POINTER = 0x3C
DOS_PROGRAM = b"\x0e\x1f" + b"\xcc" * 62
# Offsets in the optional header, and in a section's header.
CHECKSUM, SIZE_OF_HEADERS, DIRECTORIES = 64, 60, 112
FILE_OFFSET = 20


def headers_of(path: Path) -> PeHeaders:
    headers = read_headers(path.read_bytes())
    assert headers is not None, f"{path} has no PE headers"
    return headers


def board_sources(image: Path) -> list[str]:
    """The files under board/ that the image is made from."""
    command = ["ninja", "-C", build_folder(), "-t", "inputs"]
    inputs = subprocess.check_output([*command, ninja_name(image)], text=True).splitlines()
    return [path for path in inputs if Path(path).is_relative_to(SOURCE / "board")]


def as_linked(compacted: bytes) -> bytearray:
    """The image as the linker wrote it: a DOS program between the DOS header and the PE headers,
    and every section one file block further on."""
    image = read_headers(compacted)
    block = image.file_alignment
    start = DOS_HEADER_SIZE + len(DOS_PROGRAM)
    end = image.section_table + SECTION_SIZE * len(image.sections)
    headers = compacted[image.file_header : end]
    linked = bytearray(compacted[:DOS_HEADER_SIZE] + DOS_PROGRAM + headers)
    linked += bytes(image.headers_size + block - len(linked))
    linked += compacted[image.headers_size :]
    struct.pack_into("<I", linked, PE_POINTER, start)
    moved = start - image.file_header
    place = image.optional_header + moved + SIZE_OF_HEADERS
    struct.pack_into("<I", linked, place, image.headers_size + block)
    for index, section in enumerate(image.sections):
        if section.file_offset != 0:
            place = image.section_table + moved + SECTION_SIZE * index + FILE_OFFSET
            struct.pack_into("<I", linked, place, section.file_offset + block)
    return linked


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
        outlined = "OUTLINED_FUNCTION" in link_map.read_text()
        self.assertTrue(outlined, f"{link_map} names no outlined code")

    def test_contain_no_board_code(self):
        for entry in self.entries:
            with self.subTest(entry.name):
                self.assertEqual(board_sources(entry.shipped), [])
                # The same question about the board's build shows that it can be answered.
                self.assertNotEqual(board_sources(entry.file), [])


class HeaderCompaction(unittest.TestCase):
    """The step that runs after every link, on a shipped image given back the linker's layout."""

    def setUp(self):
        (entry,) = [entry for entry in manifest().entries if entry.name == "AcpiModeSmm"]
        self.shipped = entry.shipped.read_bytes()
        self.linked = as_linked(self.shipped)

    def compact(self, image: bytes) -> tuple[int, bytes]:
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "image.efi"
            path.write_bytes(image)
            run = subprocess.run([sys.executable, COMPACT, path], capture_output=True)
            return run.returncode, path.read_bytes()

    def test_drops_only_the_dos_program_and_is_idempotent(self):
        self.assertEqual(self.compact(self.linked), (0, self.shipped))
        self.assertEqual(self.compact(self.shipped), (0, self.shipped))

    def test_leaves_an_image_alone_rather_than_lose_what_its_headers_point_at(self):
        image = read_headers(self.linked)
        table_end = image.section_table + SECTION_SIZE * len(image.sections)
        debug = image.optional_header + DIRECTORIES + 8 * DEBUG_DIRECTORY
        cases = {
            "a record behind the section table": (table_end + 8, b"\x01"),
            "a debug directory, whose records are found by file offset": (debug, b"\x00\x10"),
            "a checksum, which the move would spoil": (image.optional_header + CHECKSUM, b"\x01"),
        }
        for name, (place, data) in cases.items():
            with self.subTest(name):
                changed = bytearray(self.linked)
                changed[place : place + len(data)] = data
                status, left = self.compact(bytes(changed))
                self.assertNotEqual(status, 0)
                self.assertEqual(left, changed)


if __name__ == "__main__":
    unittest.main()
