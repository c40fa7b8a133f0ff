"""What the board's window manager says the screen shows: texts with their places, and the visible
windows with their classes. The layout is that of board/windowmanager/screen_report.h."""

import dataclasses
import mmap
import struct
import time
from pathlib import Path

# Where the record lies in the file behind the board's device memory.
OFFSET = 60 << 20
SIGNATURE = 0x3154_5250_5358_5951
HEADER = struct.Struct("<QIHHIIII")
TEXT = struct.Struct("<8i128s")
WINDOW = struct.Struct("<5iI64s")
TEXT_CAPACITY = 1024
WINDOW_CAPACITY = 2048
SIZE = HEADER.size + TEXT_CAPACITY * TEXT.size + WINDOW_CAPACITY * WINDOW.size


class ReportMismatch(AssertionError):
    """The board writes another layout than this module reads."""


@dataclasses.dataclass(frozen=True)
class Box:
    left: int
    top: int
    right: int
    bottom: int

    @property
    def center(self) -> tuple[int, int]:
        return (self.left + self.right) // 2, (self.top + self.bottom) // 2

    def __contains__(self, point: tuple[int, int]) -> bool:
        x, y = point
        return self.left <= x < self.right and self.top <= y < self.bottom

    def as_tuple(self) -> tuple[int, int, int, int]:
        return self.left, self.top, self.right, self.bottom


@dataclasses.dataclass(frozen=True)
class Text:
    text: str
    box: Box  # What of it shows.
    whole: Box  # Where all of it lies.


@dataclasses.dataclass(frozen=True)
class Window:
    index: int
    class_name: str
    box: Box
    parent: int | None


@dataclasses.dataclass(frozen=True)
class Report:
    texts: list[Text]
    windows: list[Window]

    def find(self, text: str) -> list[Text]:
        return [drawn for drawn in self.texts if drawn.text == text]

    def of_class(self, class_name: str) -> list[Window]:
        return [window for window in self.windows if window.class_name == class_name]

    def within(self, window: Window) -> list[Text]:
        """The texts whose middle lies in the window."""
        return [text for text in self.texts if text.box.center in window.box]

    def window_around(self, text: Text, class_name: str) -> Window | None:
        """The innermost window of that class that holds the middle of the text."""
        holders = [
            window
            for window in self.windows
            if window.class_name == class_name and text.box.center in window.box
        ]
        return holders[-1] if holders else None

    def inside(self, outer: Window, class_name: str) -> list[Window]:
        """The windows of that class below `outer` in the tree."""
        found = []
        for window in self.windows:
            ancestor = window.parent
            while ancestor is not None and ancestor != outer.index:
                ancestor = self.windows[ancestor].parent
            if ancestor == outer.index and window.class_name == class_name:
                found.append(window)
        return found


def _text(raw: bytes) -> str:
    return raw.decode("utf-16-le").split("\0", 1)[0]


def _parse(record: bytes) -> Report | None:
    signature, _, text_size, window_size, texts, windows, truncated, _ = HEADER.unpack_from(record)
    if signature != SIGNATURE:
        return None  # The window manager has not started on this board yet.
    if (text_size, window_size) != (TEXT.size, WINDOW.size):
        raise ReportMismatch(
            f"the board's screen report has records of {text_size} and {window_size} bytes, "
            f"and tests/vm/harness/screen_report.py reads {TEXT.size} and {WINDOW.size}"
        )
    if truncated:
        raise ReportMismatch("the screen holds more than its report has room for")
    found_texts = []
    for index in range(texts):
        *numbers, raw = TEXT.unpack_from(record, HEADER.size + index * TEXT.size)
        found_texts.append(Text(_text(raw), Box(*numbers[4:]), Box(*numbers[:4])))
    found_windows = []
    start = HEADER.size + TEXT_CAPACITY * TEXT.size
    for index in range(windows):
        *numbers, parent, _, raw = WINDOW.unpack_from(record, start + index * WINDOW.size)
        found_windows.append(
            Window(index, _text(raw), Box(*numbers), parent if parent >= 0 else None)
        )
    return Report(found_texts, found_windows)


def read(devices: Path) -> Report | None:
    """The last report, or None before the first. A report being written is waited out."""
    deadline = time.monotonic() + 5
    with devices.open("rb") as file, mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) as memory:
        while time.monotonic() < deadline:
            (before,) = struct.unpack_from("<I", memory, OFFSET + 8)
            record = memory[OFFSET : OFFSET + SIZE]
            (after,) = struct.unpack_from("<I", memory, OFFSET + 8)
            if before == after and before % 2 == 0:
                return _parse(record)
    raise ReportMismatch("the board began a screen report and never finished it")
