"""One virtual board, from power-on to power-off."""

import dataclasses
import functools
import os
import re
import socket
import subprocess
import sys
import tempfile
import time
from collections.abc import Callable, Collection, Mapping, Sequence
from pathlib import Path
from typing import TypeVar

from board import emulator, firmware
from board.manifest import Manifest
from board.qmp import Qmp
from PIL import Image

from . import needs, processors, signing
from .input import Keyboard, Mouse, Tablet

# Only a failing test waits this long, and a busy machine must not look like a failure.
TIMEOUT = 180
POLL_INTERVAL = 0.05

PASSED = "QYX-TEST-PASSED"
FAILED = "QYX-TEST-FAILED"
PANICKED = "QYX-PANIC"
# How the host firmware reports a processor exception on the serial port.
CRASHED = "Exception Type"

BOOT_FILE = "EFI/BOOT/BOOTX64.EFI"

# Of the text console, which a log does without.
ESCAPE_SEQUENCE = re.compile(r"\x1b\[[0-9;=?]*[A-Za-z]")

# It spends a quarter of a new board's first boot on writing its variables.
ISCSI_DRIVER = "IScsiDxe"

T = TypeVar("T")


class BoardFailure(AssertionError):
    pass


def build_folder() -> Path:
    default = Path(__file__).resolve().parents[3] / "build/firmware"
    return Path(os.environ.get("QYX_BUILD_FOLDER", default))


class _Manifest(Manifest):
    def __getitem__(self, name: str):
        entry = super().__getitem__(name)
        needs.built(entry.file, f"the image {name}")
        return entry


@functools.cache
def manifest() -> Manifest:
    """Refuses by name an image that the test's target does not build."""
    return _Manifest(build_folder() / "manifest.json")


class Board:
    """Runs inside a `with` block. Whatever fails there prints the logs and saves the screen.

    application:  the test application that starts from the disk
    files:        further files on the EFI system partition, by path
    add:          test drivers to add, and variants ("Driver-variant") in place of their drivers
    without:      drivers to leave out
    without_host: files of the host firmware to leave out
    replace:      other files for images of the board, by name
    iscsi:        keeps the host's iSCSI driver, which has the largest of its form sets
    secure_boot:  Secure Boot is on, with the certificate of `sign`; the application is signed
    arguments:    further arguments of QEMU
    """

    def __init__(
        self,
        application: str | None = None,
        *,
        files: dict[str, bytes] | None = None,
        add: Collection[str] = (),
        without: Collection[str] = (),
        without_host: Collection[str] = (),
        replace: Mapping[str, Path] | None = None,
        iscsi: bool = False,
        secure_boot: bool = False,
        arguments: Sequence[str] = (),
    ):
        self._scratch = tempfile.TemporaryDirectory(prefix="qyx-")
        self.folder = Path(self._scratch.name)
        variables = signing.ENROLLED_VARIABLES if secure_boot else emulator.BLANK_VARIABLES
        self.state = emulator.State(self.folder, variables)
        self.disk = self.state.disk
        self._arguments = list(arguments)
        self._process = None

        self._firmware = self.folder / "firmware.fd"
        replace = {name: needs.built(path) for name, path in (replace or {}).items()}
        entries = [
            dataclasses.replace(entry, file=replace[entry.name]) if entry.name in replace else entry
            for entry in manifest().select(add, without)
        ]
        dropped = frozenset(without_host if iscsi else [*without_host, ISCSI_DRIVER])
        self._firmware.write_bytes(firmware.pack(entries, dropped))

        files = dict(files or {})
        if application:
            image = manifest()[application].file.read_bytes()
            files[BOOT_FILE] = signing.sign(image) if secure_boot else image
        self.disk.format(sum(map(len, files.values())))
        for path, content in files.items():
            self.disk.write(path, content)

    def __enter__(self) -> "Board":
        self.power_on()
        return self

    def __exit__(self, failure, *_) -> None:
        try:
            if failure:
                self._report()
        finally:
            self.power_off()
            self._scratch.cleanup()

    # Power

    def power_on(self) -> None:
        """Variables, flash and disk are as the last run left them; the logs start anew."""
        ours, theirs = socket.socketpair()
        ours.settimeout(TIMEOUT)
        command = emulator.command_line(self._firmware, self.state) + ["-display", "none"]
        command += ["-chardev", f"socket,id=qmp,fd={theirs.fileno()}", "-mon", "qmp,mode=control"]
        # A guest that turns itself off can still be asked about it.
        command += ["-no-shutdown", *self._arguments]
        with theirs:
            # The emulator must not outlive a test that is killed.
            self._process = subprocess.Popen(
                ["setpriv", "--pdeathsig", "KILL", *command],
                stdin=subprocess.DEVNULL,
                pass_fds=[theirs.fileno()],
            )
        self.qmp = Qmp(ours)
        self.keyboard = Keyboard(self.qmp)
        self.mouse = Mouse(self.qmp)
        self.tablet = Tablet(self.qmp)
        self._log_position = 0
        self._powered_on = time.time()
        # The lengths of the log and of the serial log when each reset was seen.
        self._resets: list[tuple[int, int]] = []
        self._events_seen = 0

    def power_off(self) -> None:
        if self._process:
            self._process.kill()
            self._process.wait()
            self._process = None
            self.qmp.close()

    def reset(self) -> None:
        self.qmp.execute("system_reset")
        self.wait_for_reset()

    def wait_for_reset(self) -> None:
        self.wait_until(lambda: self.qmp.take_event("RESET"), "a reset")

    def wait_for_shutdown(self) -> None:
        self.wait_until(lambda: self.qmp.take_event("SHUTDOWN"), "the power-off")

    # The logs

    @property
    def log(self) -> str:
        """What test applications and the board's drivers have written."""
        return self.state.log.read_text(errors="replace")

    @property
    def serial_log(self) -> str:
        """The text console, without its escape sequences."""
        return ESCAPE_SEQUENCE.sub("", self.state.serial_log.read_text(errors="replace"))

    def wait_for(self, pattern: str, timeout: float = TIMEOUT) -> re.Match:
        """Waits for the regular expression in a whole line of the log, after the last match."""
        expression = re.compile(pattern, re.MULTILINE)

        def search():
            log = self.log
            return expression.search(log, self._log_position, log.rfind("\n") + 1)

        match = self.wait_until(search, f"'{pattern}' in the log", timeout)
        self._log_position = match.end()
        return match

    def wait_for_pass(self, timeout: float = TIMEOUT) -> None:
        """Waits until the application has ended with all its checks passed."""
        self.wait_for(PASSED, timeout)

    def wait_until(self, condition: Callable[[], T], what: str, timeout: float = TIMEOUT) -> T:
        """Returns the first true result. A failed check, a crash or the timeout ends the test."""
        deadline = time.monotonic() + timeout
        while True:
            result = condition()
            self._mark_events()
            if FAILED in self.log:
                raise BoardFailure(f"a check failed while waiting for {what}")
            if PANICKED in self.log or CRASHED in self.serial_log:
                time.sleep(1)  # The rest of the report is on its way.
                raise BoardFailure(f"the board crashed while waiting for {what}")
            if result:
                return result
            if self._process.poll() is not None:
                raise BoardFailure(f"the emulator ended while waiting for {what}")
            if time.monotonic() > deadline:
                raise BoardFailure(f"waited {timeout} s in vain for {what}")
            time.sleep(POLL_INTERVAL)

    # The screen

    def screenshot(self, name: str | None = None, display: str = "display") -> Image.Image:
        """With a name, the picture is also kept as screenshots/<name>.png in the build folder."""
        dump = self.folder / "screen.ppm"
        self.qmp.execute("screendump", filename=str(dump), device=display)
        with Image.open(dump) as file:
            picture = file.convert("RGB")
        if name:
            path = build_folder() / "screenshots" / f"{name}.png"
            path.parent.mkdir(exist_ok=True)
            picture.save(path, compress_level=1)
            print(f"Screenshot: {path}", file=sys.stderr)
        return picture

    def wait_for_screen(
        self, condition: Callable[[Image.Image], object], what: str, timeout: float = TIMEOUT
    ) -> Image.Image:
        """Returns the first picture of the screen that meets the condition."""

        def look():
            picture = self.screenshot()
            return picture if condition(picture) else None

        return self.wait_until(look, what, timeout)

    def wait_for_pixel(
        self,
        point: tuple[int, int],
        color: tuple[int, int, int],
        name: str | None = None,
        tolerance: int = 0,
        still: bool = True,
    ) -> Image.Image:
        """Waits until the pixel has the colour, within the tolerance in each channel, and unless
        told otherwise until the screen is still. With a name the picture is kept as screenshot
        keeps it."""

        def shows(picture: Image.Image) -> bool:
            # Until a driver has set its mode, the screen may end before the point.
            pixel = picture.crop((*point, point[0] + 1, point[1] + 1)).getpixel((0, 0))
            return all(abs(got - wanted) <= tolerance for got, wanted in zip(pixel, color)) and (
                not still or picture == self.screenshot()
            )

        picture = self.wait_for_screen(shows, f"{color} at {point}")
        return self.screenshot(name) if name else picture

    def wait_for_cursor(self, x: int, y: int, what: str = "the cursor") -> Image.Image:
        """Waits until the pointer's cursor has its tip at the point: the cursor is dark in the four
        by eight pixels there."""

        def shows(picture: Image.Image) -> bool:
            return min(picture.crop((x, y, x + 4, y + 8)).convert("L").getdata()) < 0x60

        return self.wait_for_screen(shows, what)

    def _mark_events(self) -> None:
        """Notes where the logs stood at each reset, so that a report can show them boot by boot."""
        self.qmp.poll()
        for _, name, _ in self.qmp.history[self._events_seen :]:
            if name == "RESET":
                sizes = (self.state.log.stat().st_size, self.state.serial_log.stat().st_size)
                self._resets.append(sizes)
        self._events_seen = len(self.qmp.history)

    def _report(self) -> None:
        alive = self._process and self._process.poll() is None
        if alive:
            self._mark_events()
        log, serial = self.state.log.read_bytes(), self.state.serial_log.read_bytes()
        starts = [(0, 0), *self._resets]
        for boot, (start, end) in enumerate(zip(starts, [*starts[1:], (len(log), len(serial))])):
            written = log[start[0] : end[0]].decode(errors="replace")
            text = ESCAPE_SEQUENCE.sub("", serial[start[1] : end[1]].decode(errors="replace"))
            print(
                f"=== boot {boot + 1}\n--- log ---\n{written}\n--- serial port ---\n{text}",
                file=sys.stderr,
            )
        events = (
            f"{moment - self._powered_on:7.1f} s {name} {data or ''}"
            for moment, name, data in self.qmp.history
        )
        print("--- the emulator's events ---", *events, sep="\n", file=sys.stderr)
        if alive:
            state = processors.report(
                self.qmp, self.folder, self._firmware, build_folder(), time.sleep
            )
            print(state, file=sys.stderr)
            self.screenshot(f"failed-{Path(sys.argv[0]).stem}")
