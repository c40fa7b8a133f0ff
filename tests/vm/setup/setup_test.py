"""The setup utility on the board, by key and by pointer. Its screenshots are those of the README."""

import unittest

from harness import Board
from PIL import Image

BLUE = (0x0F, 0x75, 0xBC)
FOCUSED_ROW = (0xCF, 0xE3, 0xF2)
FRAME = (0x3E, 0x8D, 0xDD)
DARK_DIALOG = (0x0C, 0x5E, 0x96)
GRAY = (0xD6, 0xD6, 0xD6)
WHITE = (0xFF, 0xFF, 0xFF)

MENU = {"Information": (20, 340), "Configuration": (20, 400), "Boot": (20, 510)}
FIRST_ROW = (500, 90)
WAKE_SWITCH = (1340, 397)
WAKE_TRACK = (1345, 386)
CONFIRMATION = (621, 378)
HELP = (527, 158)
DATE_DIALOG = (629, 341)
QUESTION_FRAME = (5, 5)
FIRST_TILE = (345, 195)
FIRST_HOST_ROW = (130, 160)
BOOT_MENU = (540, 263)


class Setup(unittest.TestCase):
    def expect(self, point, color, name: str | None = None, tolerance: int = 0) -> Image.Image:
        """Waits until the pixel has the colour and the screen is still."""
        board = self.board

        def matches(pixel) -> bool:
            # A switch gets its colour through HSV, which is not exact.
            return all(abs(got - wanted) <= tolerance for got, wanted in zip(pixel, color))

        board.wait_for_screen(
            lambda screen: matches(screen.getpixel(point)) and screen == board.screenshot(),
            f"{color} at {point}",
        )
        return board.screenshot(f"setup-{name}" if name else None)

    def press(self, *keys: str) -> None:
        self.board.keyboard.press(*keys)

    def test_settings_survive_a_reset(self):
        with Board("SetupTest", iscsi=True) as self.board:
            self.expect(MENU["Information"], BLUE, "information")
            self.edit_configuration()
            self.edit_alarm()
            self.edit_owner()
            boot_page = self.edit_boot_order()
            self.press("f10")
            self.expect(CONFIRMATION, FRAME, "confirmation")
            self.press("enter")
            self.board.wait_for_reset()

            self.board.wait_for("The second visit")
            self.look_and_discard(boot_page)
            self.board.wait_for_reset()

            self.edit_host_page()
            self.board.wait_for_pass()

    def edit_configuration(self):
        self.board.tablet.tap(*MENU["Configuration"])
        self.expect(MENU["Configuration"], BLUE)
        self.press("right")
        self.expect(FIRST_ROW, FOCUSED_ROW)

        # A click beside the options leaves the language as it is.
        self.press("enter", "down")
        self.expect((1700, 180), BLUE)
        self.board.tablet.tap(1000, 900)
        self.expect(FIRST_ROW, FOCUSED_ROW)

        self.press("down", "enter", "down")
        self.expect((1700, 315), BLUE, "drop-down")
        self.press("enter")
        self.expect((1700, 315), WHITE)
        self.board.tablet.tap(*WAKE_SWITCH)
        self.expect(WAKE_TRACK, BLUE, tolerance=4)
        self.press("up")
        self.expect((500, 230), FOCUSED_ROW, "configuration")

    def edit_alarm(self):
        self.press("down", "down", "enter", "f5", "down", "enter", "f6")
        self.expect(DATE_DIALOG, FRAME, "time")
        self.press("enter", "enter", "enter", "enter", "down", "enter", "1", "5")
        self.expect(QUESTION_FRAME, DARK_DIALOG, "number")
        self.press("enter", "enter", "left")

    def edit_owner(self):
        self.press("down", "down", "enter", "enter")
        self.expect(QUESTION_FRAME, DARK_DIALOG)
        self.board.keyboard.type("Ada\n\n")
        # The 31st of January becomes the 29th of February.
        self.press("down", "enter", "right", "f5", "left", "f6")
        self.expect(DATE_DIALOG, FRAME, "date")
        self.press("enter", "enter", "enter", "enter", "esc")

    def edit_boot_order(self) -> Image.Image:
        self.press("left", "down", "down", "right", "down", "enter", "down", "f6")
        self.expect(QUESTION_FRAME, DARK_DIALOG, "ordered-list")
        self.press("enter", "left", "enter")
        self.expect(QUESTION_FRAME, WHITE)
        # The row is white for a moment before it gets the focus back, and still has its old value.
        self.expect((500, 230), FOCUSED_ROW)
        self.press("left")
        return self.expect((500, 230), WHITE)

    def look_and_discard(self, boot_page: Image.Image):
        self.expect(MENU["Information"], BLUE)
        self.press("down", "down", "down")
        page = (444, 75, 1850, 340)
        self.assertEqual(self.expect(MENU["Boot"], BLUE).crop(page), boot_page.crop(page))
        self.press("up", "up")
        self.expect(WAKE_TRACK, BLUE, tolerance=4)

        self.press("f1")
        self.expect(HELP, FRAME, "help")
        self.press("esc", "f9")
        self.expect(CONFIRMATION, FRAME)
        self.press("enter")
        self.expect(WAKE_TRACK, GRAY)
        self.press("esc")
        self.expect(CONFIRMATION, FRAME)
        self.press("enter")

    def edit_host_page(self):
        """These forms are the host firmware's, and know nothing of our browser."""
        self.expect(FIRST_TILE, FOCUSED_ROW, "front-page")
        self.press("enter")
        self.expect(FIRST_HOST_ROW, FOCUSED_ROW)
        self.press("esc", "right", "enter")
        self.expect(BOOT_MENU, FRAME, "boot-menu")

        # The boot maintenance page, whose sixth row is the time-out.
        self.press("esc", "right", "enter")
        self.expect(FIRST_HOST_ROW, FOCUSED_ROW)
        self.press(*["down"] * 5, "enter", "1")
        self.expect(QUESTION_FRAME, DARK_DIALOG)
        self.press("enter", "enter", "f10", "esc", "left", "left")
        self.expect(FIRST_TILE, FOCUSED_ROW)
        self.press("down", "enter")


if __name__ == "__main__":
    unittest.main()
