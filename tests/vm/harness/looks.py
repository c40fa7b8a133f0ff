"""The colours that board tests compare, and the few places that no row or text names: the frames
of dialogs, which open where the display engine centres them.

The setup utility's colours come from its palette header, which the build reads too, so a colour
changed there is changed here."""

import re
from pathlib import Path

from resources.palette import Palette

_ROOT = Path(__file__).resolve().parents[3]
_PALETTE = Palette(_ROOT / "displayengine/toolkit/drawing/palette.h")


def _rgb(text: str) -> tuple[int, int, int]:
    """A colour written as "#RRGGBB"."""
    return tuple(int(text[i : i + 2], 16) for i in (1, 3, 5))


def _color(name: str) -> tuple[int, int, int]:
    return _rgb(_PALETTE.rgb(name))


def _drawn(drawing: str, attribute: str) -> tuple[int, int, int]:
    """The first colour of that attribute in a drawing that the build renders."""
    match = re.search(rf'{attribute}="(#[0-9A-Fa-f]{{6}})"', (_ROOT / drawing).read_text())
    if match is None:
        raise ValueError(f"{drawing} has no {attribute} colour")
    return _rgb(match[1])


BLUE = _color("Highlight")  # A chosen menu entry, a switch that is on.
FOCUSED_ROW = _color("FocusBackground")  # The row or tile that has the focus.
FRAME = _color("DialogHighlight")  # The border of a dialog.
DARK_DIALOG = _color("DialogBackdrop")  # Behind a question's own dialog, at the screen's corner.
WHITE = _color("Background")

# Colours of other images, from their drawings: the on-screen keyboard's frame and the boot logo's
# ground. The bar that shows a capsule's progress is filled with the palette's highlight.
KEYBOARD_FRAME = _drawn("setuppointer/artwork/background.svg", "stroke")
LOGO_BLUE = _drawn("board/boot/artwork/logo.svg", "fill")
PROGRESS_FILL = BLUE

# The logo's middle, on a screen of 1920 x 1080 while the board starts.
LOGO_MIDDLE = (960, 476)


def _plate(drawing: str) -> tuple[int, int]:
    """A point of the first rectangle of a drawing as large as the screen, a little below its top
    edge and clear of any text on it."""
    match = re.search(r'<rect x="(\d+)" y="(\d+)" width="(\d+)"', (_ROOT / drawing).read_text())
    if match is None:
        raise ValueError(f"{drawing} has no rectangle")
    left, top, width = map(int, match.groups())
    return (left + width // 2, top + 16)


# The white plate of the substitute logo, above the maker's name.
SUBSTITUTE_PLATE = _plate("board/boot/artwork/substitute.svg")
# Where the pointer's cursor starts: the middle of the screen.
CURSOR_START = (960, 540)
# A point outside every dialog and the on-screen keyboard, where a tap closes a message.
OUTSIDE_DIALOGS = (1600, 850)
# Below the open list of languages on the Configuration page, where a tap closes it unchanged.
BESIDE_THE_LANGUAGES = (1000, 900)

# A point of each dialog's border at 1920 x 1080.
QUESTION_FRAME = (5, 5)
CONFIRMATION = (621, 378)
HELP = (527, 158)
MESSAGE = (527, 158)
DATE_DIALOG = (629, 341)
BOOT_MENU = (540, 263)
PASSWORD_DIALOG = (541, 400)
SUCCESS_MESSAGE = (621, 550)
NUMBER_DIALOG = (785, 415)
PASSWORD_ALONE = (541, 300)
PAVIK_MENU = (699, 365)
SCREENS_MENU = (545, 540)

# The bar that shows a capsule's progress.
PROGRESS_BAR = (341, 512, 341 + 341, 512 + 30)

# The left edge of a chosen menu entry, which is BLUE there.
MENU_EDGE = 20

# The password dialog's two fields, each with the corner of the on-screen keyboard that a tap on it
# opens, and the keys of that keyboard from its corner.
PASSWORD_FIELDS = [((1300, 488), (887, 528)), ((1300, 572), (887, 612))]
ON_SCREEN_KEYS = {
    "shift": (60, 270),
    "a": (140, 200),
    "b": (410, 270),
    "c": (290, 270),
    "close": (840, 330),
}

# The window manager's sample page: the grey of its rows, the first row's left edge, and its first
# icon and prompt, which show smooth edges.
SAMPLE_ROW = (0xF3, 0xF3, 0xF3)
SAMPLE_ROW_EDGE = (75, 25)
SAMPLE_FIRST_ICON = (90, 24, 130, 64)
SAMPLE_FIRST_PROMPT = (150, 24, 570, 64)
