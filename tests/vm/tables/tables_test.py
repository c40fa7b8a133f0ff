"""The tables that the board publishes, as iasl and dmidecode read them."""

import re
import struct
import subprocess
from pathlib import Path

from harness import Board


def dumps(log: str, name: str) -> list[bytes]:
    found = []
    for offset, digits in re.findall(rf"dump {name} (\d+) (\w+)", log):
        if offset == "0":
            found.append(b"")
        found[-1] += bytes.fromhex(digits)
    return found


def run(*command: str | Path) -> str:
    result = subprocess.run(command, check=True, text=True, capture_output=True)
    return result.stdout + result.stderr


def expect(text: str, *parts: str) -> None:
    for part in parts:
        assert part in text, f"'{part}' is not in:\n{text}"


def check_acpi(tables: list[bytes], folder: Path) -> None:
    ours = {table[16:24].rstrip(b"\0").decode(): table for table in tables if b"ORLEND" in table[:16]}
    assert sorted(ours) == ["Convertb", "QYXBOARD", "Scopes", "TouchPad"], ours.keys()
    assert all(sum(table) % 256 == 0 for table in ours.values())

    nhlt = ours["QYXBOARD"]
    assert (nhlt[:4], len(nhlt), nhlt[36]) == (b"NHLT", 7465, 6)

    (folder / "pad.aml").write_bytes(ours["TouchPad"])
    run("iasl", "-d", folder / "pad.aml")
    expect(
        (folder / "pad.dsl").read_text(),
        "Device (TPAD)",
        '"PNP0C50"',
        "GpioInt (Level, ActiveLow",
        "I2cSerialBusV2 (0x0015",
    )


def check_smbios(entry: bytes, table: bytes, folder: Path) -> None:
    # In dmidecode's file format the table lies at offset 32.
    entry = bytearray(entry)
    struct.pack_into("<I", entry, 0x18, 32)
    entry[0x15] = (entry[0x15] - sum(entry[0x10:])) % 256
    (folder / "smbios.bin").write_bytes(entry.ljust(32, b"\0") + table)
    text = run("/usr/sbin/dmidecode", "--from-dump", folder / "smbios.bin")

    assert not re.search("BAD INDEX|OUT OF|TRUNCATED|Wrong DMI|Invalid entry", text), text
    expect(
        text,
        "Vendor: ORLEND",
        "BIOS Revision: 1.41",
        "Firmware Revision: 1.24",
        "Product Name: 20XY",
        "SKU Number: ORLEND_MT_20XY_BU_tolm_FM_FamB",
        "Type: Convertible",
        "Administrator Password Status: Disabled",
        "DMI type 200, 16 bytes",
        "DMI type 133, 5 bytes",
        "DMI type 248, 18 bytes",
    )


with Board("TablesTest") as board:
    board.wait_for_pass()
    first_key, second_key = re.findall(r"key (\d+)", board.log)
    assert first_key == second_key != "0"
    check_acpi(dumps(board.log, "acpi"), board.folder)
    check_smbios(*dumps(board.log, "entry"), *dumps(board.log, "smbios"), board.folder)
