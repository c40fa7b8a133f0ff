"""Capsule files on a real FAT partition, and retimer capsules with real signatures."""

import re
import struct
import uuid

from harness import Board, capsules, sign
from harness.capsules import FIRST_FILE, FOLDER, capsule, retimer_capsule
from harness.looks import PROGRESS_BAR, PROGRESS_FILL

PROBE = uuid.UUID("7b0e5a42-93c1-4d6f-8e25-c4a1f96d03b7")
VERSION = 312
FIRMWARE = capsules.retimer_firmware(VERSION, 16 * 1024)
GOOD = retimer_capsule(VERSION, FIRMWARE)

# Where the directory entry of the certificate table lies in `capsules.executable`.
CERTIFICATE_ENTRY = 232


def tamper(image: bytes) -> bytes:
    signed = bytearray(sign(image))
    signed[2 * capsules.PAGE] ^= 1
    return bytes(signed)


def smuggle(_: bytes) -> bytes:
    """An innocent image with a good signature, and the blocks inside its certificate table."""
    signed = bytearray(sign(capsules.executable(b"innocent")))
    start, size = struct.unpack_from("<II", signed, CERTIFICATE_ENTRY)
    blocks = capsules.retimer_blocks(VERSION, FIRMWARE)
    blocks += bytes(-len(blocks) % 8)
    struct.pack_into("<I", signed, CERTIFICATE_ENTRY + 4, size + len(blocks))
    struct.pack_into("<I", signed, start, size + len(blocks))
    return bytes(signed) + blocks


def filled_width(screen) -> int:
    """The frame's right edge has the colour of the fill, and is not counted."""
    left, top, right, _ = PROGRESS_BAR
    row = [screen.getpixel((x, top + 15)) for x in range(left, right)]
    return next((x for x, pixel in enumerate(row) if pixel != PROGRESS_FILL), len(row))


def apply_capsules() -> None:
    files = {
        f"{FOLDER}/z.cap": capsule(PROBE, b"z: wait"),
        f"{FOLDER}/retimer.cap": GOOD,
        f"{FOLDER}/b.cap": capsule(uuid.UUID(int=1), capsule(PROBE, b"b: half, wait")),
        f"{FOLDER}/a2.cap": capsule(PROBE, b"a2"),
        FIRST_FILE: capsule(PROBE, b"0000"),
        f"{FOLDER}/A.cap": capsule(PROBE, b"A"),
        f"{FOLDER}/0ux.cap": capsule(capsules.UX, b"picture"),
        f"{FOLDER}/empty.cap": b"",
        "firmware.bin": FIRMWARE,
        "good.cap": GOOD,
        "old.cap": retimer_capsule(199),
        "unsigned.cap": retimer_capsule(VERSION, FIRMWARE, seal=bytes),
        "tampered.cap": retimer_capsule(VERSION, FIRMWARE, seal=tamper),
        "smuggled.cap": retimer_capsule(VERSION, FIRMWARE, seal=smuggle),
    }
    with Board("UpdateTest", add=["UpdateProbeDxe"], secure_boot=True, files=files) as board:
        board.wait_for("half, wait")
        screen = board.screenshot("capsule-progress")
        assert (screen.getbbox(), filled_width(screen)) == (PROGRESS_BAR, 170)
        board.keyboard.press("enter")

        board.wait_for("the reset was ignored")
        board.wait_for("z: wait")
        assert filled_width(board.screenshot()) == 341
        assert board.disk.names(FOLDER) == ["0ux.cap", "empty.cap", "z.cap"]
        board.keyboard.press("enter")

        board.wait_for_reset()
        board.wait_for_pass()
        received = re.findall(r"capsule '(\w+).*' with flags (\w+)", board.log)
        assert received == [(name, "0") for name in ("A", "0000", "a2", "b", "z")], received
        assert board.disk.names(FOLDER) == ["empty.cap"]
        assert "EC updates: 0" in board.log


def second_build_without_secure_boot() -> None:
    drivers = ["UpdateProbeDxe", "CapsuleDeliveryDxe-EcUpdateAlways"]
    with Board("UpdateTest", add=drivers, files={FIRST_FILE: GOOD}) as board:
        board.wait_for_pass()
        assert board.disk.names(FOLDER) == []
        assert "EC updates: 1" in board.log


apply_capsules()
second_build_without_secure_boot()
