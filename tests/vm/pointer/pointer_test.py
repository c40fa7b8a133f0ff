"""A visit to the setup utility with the mouse and the touch screen alone."""

from harness import Board
from PIL import Image

BLUE = (0x0F, 0x75, 0xBC)
FRAME = (0x3E, 0x8D, 0xDD)
WHITE = (0xFF, 0xFF, 0xFF)
KEYBOARD_FRAME = (0x87, 0x96, 0xA3)

CONFIGURATION, SECURITY = (20, 400), (20, 455)
WAKE_SWITCH, WAKE_TRACK = (1340, 397), (1310, 387)
SET_PASSWORD = (700, 158)
PASSWORD_DIALOG = (541, 400)
# Each field, and the corner of the keyboard that a tap on it opens.
PASSWORD_FIELDS = [((1300, 488), (887, 528)), ((1300, 572), (887, 612))]
PASSWORD_YES = (1107, 753)
SUCCESS_MESSAGE, OUTSIDE = (621, 550), (1600, 850)
SAVE_AND_EXIT = (1660, 1000)
CONFIRMATION, CONFIRMATION_YES = (621, 378), (1050, 650)

SHIFT, A, B, C, CLOSE = (60, 270), (140, 200), (410, 270), (290, 270), (840, 330)


def marks_in(screen: Image.Image, field: tuple[int, int]) -> list[str]:
    """The glyphs in a text field, without the caret."""
    _, y = field
    dark = screen.crop((890, y - 14, 1300, y + 14)).convert("L").point(lambda value: value < 0x90)
    columns = "".join("x" if dark.crop((x, 0, x + 1, 28)).getbbox() else " " for x in range(410))
    return [run for run in columns.split() if len(run) > 2]


def type_password(field: tuple[int, int], corner: tuple[int, int]) -> None:
    def tap(key: tuple[int, int]) -> None:
        board.tablet.tap(corner[0] + key[0], corner[1] + key[1])

    board.tablet.tap(*field)
    board.wait_for_pixel(corner, KEYBOARD_FRAME, tolerance=1, still=False)
    tap(SHIFT)
    for count, key in enumerate([A, B, C], 1):
        tap(key)
        board.wait_for_screen(lambda screen: len(marks_in(screen, field)) == count, "an asterisk")
    board.screenshot("on-screen-keyboard")
    tap(CLOSE)
    board.wait_for_screen(lambda screen: screen.getpixel(corner) != KEYBOARD_FRAME, "no keyboard")


def use_the_mouse() -> None:
    board.wait_for_cursor(960, 540)
    assert next(m for m in board.qmp.execute("query-mice") if m["current"])["absolute"] is False
    board.mouse.move_by(10, 0)
    screen = board.wait_for_cursor(970, 540, "the move")
    assert screen.crop((950, 530, 970, 600)).getcolors() == [(20 * 70, WHITE)]

    board.mouse.move_by(CONFIGURATION[0] + 100 - 970, CONFIGURATION[1] - 540)
    board.mouse.click()
    board.wait_for_pixel(CONFIGURATION, BLUE, tolerance=1, still=False)


# With the second build of the display engine; the other tests have the first.
with Board("PointerTest", add=["SetupCanvasDxe-nostrings"]) as board:
    board.wait_for_pixel((20, 340), BLUE, tolerance=1, still=False)
    use_the_mouse()
    board.tablet.tap(*WAKE_SWITCH)
    board.wait_for_pixel(WAKE_TRACK, BLUE, tolerance=1, still=False)

    board.tablet.tap(*SECURITY)
    board.wait_for_pixel(SECURITY, BLUE, tolerance=1, still=False)
    board.tablet.tap(*SET_PASSWORD)
    board.wait_for_pixel(PASSWORD_DIALOG, FRAME, tolerance=1, still=False)
    # A right click is Esc.
    board.mouse.click("right")
    board.wait_for_pixel(PASSWORD_DIALOG, WHITE, tolerance=1, still=False)

    board.tablet.tap(*SET_PASSWORD)
    board.wait_for_pixel(PASSWORD_DIALOG, FRAME, tolerance=1, still=False)
    for field, corner in PASSWORD_FIELDS:
        type_password(field, corner)
    board.tablet.tap(*PASSWORD_YES)
    board.wait_for_pixel(SUCCESS_MESSAGE, FRAME, tolerance=1, still=False)
    board.tablet.tap(*OUTSIDE)
    board.wait_for_pixel(SUCCESS_MESSAGE, WHITE, tolerance=1, still=False)

    board.tablet.tap(*SAVE_AND_EXIT)
    board.wait_for_pixel(CONFIRMATION, FRAME, tolerance=1, still=False)
    board.tablet.tap(*CONFIRMATION_YES)
    board.wait_for_reset()
    board.wait_for_pass()
