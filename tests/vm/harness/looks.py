"""The colours that board tests compare, and the few places that no row or text names: the frames
of dialogs, which open where the display engine centres them."""

# The setup utility's palette.
BLUE = (0x0F, 0x75, 0xBC)  # A chosen menu entry, a switch that is on, the logo, a progress bar.
FOCUSED_ROW = (0xCF, 0xE3, 0xF2)  # The row that has the focus, and a front-page tile.
FRAME = (0x3E, 0x8D, 0xDD)  # The border of a dialog.
DARK_DIALOG = (0x0C, 0x5E, 0x96)  # Behind a question's own dialog, at the screen's corner.
GRAY = (0xD6, 0xD6, 0xD6)  # A switch that is off.
WHITE = (0xFF, 0xFF, 0xFF)
KEYBOARD_FRAME = (0x87, 0x96, 0xA3)  # The on-screen keyboard.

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
