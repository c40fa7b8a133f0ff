"""The colours that board tests compare, and the few places that no row or text names: the frames
of dialogs, which open where the display engine centres them.

The setup utility's colours come from its palette header, which the build reads too, so a colour
changed there is changed here."""

from pathlib import Path

from resources.palette import Palette

_PALETTE = Palette(Path(__file__).resolve().parents[3] / "displayengine/toolkit/drawing/palette.h")


def _color(name: str) -> tuple[int, int, int]:
    rgb = _PALETTE.rgb(name)
    return tuple(int(rgb[i : i + 2], 16) for i in (1, 3, 5))


BLUE = _color("Highlight")  # A chosen menu entry, a switch that is on.
FOCUSED_ROW = _color("FocusBackground")  # The row or tile that has the focus.
FRAME = _color("DialogHighlight")  # The border of a dialog.
DARK_DIALOG = _color("DialogBackdrop")  # Behind a question's own dialog, at the screen's corner.
WHITE = _color("Background")

# Colours of other images: the on-screen keyboard's frame, the boot logo's artwork, and the fill of
# the bar that shows a capsule's progress.
KEYBOARD_FRAME = (0x87, 0x96, 0xA3)
LOGO_BLUE = (0x0F, 0x75, 0xBC)
PROGRESS_FILL = (0x0F, 0x75, 0xBC)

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

# The left edge of a chosen menu entry, which is BLUE there; the first entry's.
MENU_EDGE = 20
FIRST_MENU_ENTRY = (MENU_EDGE, 340)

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
