"""A visit to the setup utility with the mouse and the touch screen alone."""

from harness import Board
from harness.looks import (
    CONFIRMATION,
    CURSOR_START,
    FRAME,
    KEYBOARD_FRAME,
    ON_SCREEN_KEYS,
    OUTSIDE_DIALOGS,
    PASSWORD_DIALOG,
    PASSWORD_FIELDS,
    SUCCESS_MESSAGE,
    WHITE,
)
from harness.setup_screen import SetupScreen
from PIL import Image


def marks_in(screen: Image.Image, field: tuple[int, int]) -> list[str]:
    """The glyphs in a text field, without the caret."""
    _, y = field
    dark = screen.crop((890, y - 14, 1300, y + 14)).convert("L").point(lambda value: value < 0x90)
    columns = "".join("x" if dark.crop((x, 0, x + 1, 28)).getbbox() else " " for x in range(410))
    return [run for run in columns.split() if len(run) > 2]


def type_password(field: tuple[int, int], corner: tuple[int, int]) -> None:
    def tap(key: str) -> None:
        x, y = ON_SCREEN_KEYS[key]
        board.tablet.tap(corner[0] + x, corner[1] + y)

    board.tablet.tap(*field)
    board.wait_for_pixel(corner, KEYBOARD_FRAME, tolerance=1, still=False)
    tap("shift")
    for count, key in enumerate("abc", 1):
        tap(key)
        board.wait_for_screen(lambda screen: len(marks_in(screen, field)) == count, "an asterisk")
    board.screenshot("on-screen-keyboard")
    tap("close")
    board.wait_for_screen(lambda screen: screen.getpixel(corner) != KEYBOARD_FRAME, "no keyboard")


def use_the_mouse() -> None:
    x, y = CURSOR_START
    board.wait_for_cursor(x, y)
    assert next(m for m in board.qmp.execute("query-mice") if m["current"])["absolute"] is False
    board.mouse.move_by(10, 0)
    screen = board.wait_for_cursor(x + 10, y, "the move")
    # Where the cursor was, the page shows again.
    assert screen.crop((x - 10, y - 10, x + 10, y + 60)).getcolors() == [(20 * 70, WHITE)]

    entry_x, entry_y = setup.menu_entry("Configuration").box.center
    board.mouse.move_by(entry_x - (x + 10), entry_y - y)
    board.mouse.click()
    setup.wait_for_chosen("Configuration")


# With the second build of the display engine; the other tests have the first.
with Board("PointerTest", add=["SetupCanvasDxe-nostrings"]) as board:
    # The caret of a text field blinks, so the screen is not still while a dialog is open.
    setup = SetupScreen(board, still=False)
    setup.wait_for_chosen("Information")
    use_the_mouse()
    setup.tap(setup.switch_of("Wake on Network"))
    setup.wait_for_value("Wake on Network", "Enabled")

    setup.tap_menu("Security")
    setup.tap(setup.row_of("Set Administrator Password"))
    board.wait_for_pixel(PASSWORD_DIALOG, FRAME, tolerance=1, still=False)
    # A right click is Esc.
    board.mouse.click("right")
    board.wait_for_pixel(PASSWORD_DIALOG, WHITE, tolerance=1, still=False)

    setup.tap(setup.row_of("Set Administrator Password"))
    board.wait_for_pixel(PASSWORD_DIALOG, FRAME, tolerance=1, still=False)
    for field, corner in PASSWORD_FIELDS:
        type_password(field, corner)
    setup.tap(setup.wait_for_text("Yes"))
    board.wait_for_pixel(SUCCESS_MESSAGE, FRAME, tolerance=1, still=False)
    board.tablet.tap(*OUTSIDE_DIALOGS)
    board.wait_for_pixel(SUCCESS_MESSAGE, WHITE, tolerance=1, still=False)

    setup.tap(setup.wait_for_text("Save and Exit"))
    board.wait_for_pixel(CONFIRMATION, FRAME, tolerance=1, still=False)
    setup.tap(setup.wait_for_text("Yes"))
    board.wait_for_reset()
    board.wait_for_pass()
