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
    def press(self, *keys: str) -> None:
        self.board.keyboard.press(*keys)

    def test_settings_survive_a_reset(self):
        with Board("SetupTest", iscsi=True) as self.board:
            self.board.wait_for_pixel(MENU["Information"], BLUE, "setup-information")
            self.edit_configuration()
            self.edit_alarm()
            self.edit_owner()
            boot_page = self.edit_boot_order()
            self.press("f10")
            self.board.wait_for_pixel(CONFIRMATION, FRAME, "setup-confirmation")
            self.press("enter")
            self.board.wait_for_reset()

            self.board.wait_for("The second visit")
            self.look_and_discard(boot_page)
            self.board.wait_for_reset()

            self.edit_host_page()
            self.board.wait_for_pass()

    def edit_configuration(self):
        self.board.tablet.tap(*MENU["Configuration"])
        self.board.wait_for_pixel(MENU["Configuration"], BLUE)
        self.press("right")
        self.board.wait_for_pixel(FIRST_ROW, FOCUSED_ROW)

        # A click beside the options leaves the language as it is.
        self.press("enter", "down")
        self.board.wait_for_pixel((1700, 180), BLUE)
        self.board.tablet.tap(1000, 900)
        self.board.wait_for_pixel(FIRST_ROW, FOCUSED_ROW)

        self.press("down", "enter", "down")
        self.board.wait_for_pixel((1700, 315), BLUE, "setup-drop-down")
        self.press("enter")
        self.board.wait_for_pixel((1700, 315), WHITE)
        self.board.tablet.tap(*WAKE_SWITCH)
        # A switch gets its colour through HSV, which is not exact.
        self.board.wait_for_pixel(WAKE_TRACK, BLUE, tolerance=4)
        self.press("up")
        self.board.wait_for_pixel((500, 230), FOCUSED_ROW, "setup-configuration")

    def edit_alarm(self):
        self.press("down", "down", "enter", "f5", "down", "enter", "f6")
        self.board.wait_for_pixel(DATE_DIALOG, FRAME, "setup-time")
        self.press("enter", "enter", "enter", "enter", "down", "enter", "1", "5")
        self.board.wait_for_pixel(QUESTION_FRAME, DARK_DIALOG, "setup-number")
        self.press("enter", "enter", "left")

    def edit_owner(self):
        self.press("down", "down", "enter", "enter")
        self.board.wait_for_pixel(QUESTION_FRAME, DARK_DIALOG)
        self.board.keyboard.type("Ada\n\n")
        # The 31st of January becomes the 29th of February.
        self.press("down", "enter", "right", "f5", "left", "f6")
        self.board.wait_for_pixel(DATE_DIALOG, FRAME, "setup-date")
        self.press("enter", "enter", "enter", "enter", "esc")

    def edit_boot_order(self) -> Image.Image:
        self.press("left", "down", "down", "right", "down", "enter", "down", "f6")
        self.board.wait_for_pixel(QUESTION_FRAME, DARK_DIALOG, "setup-ordered-list")
        self.press("enter", "left", "enter")
        self.board.wait_for_pixel(QUESTION_FRAME, WHITE)
        # The row is white for a moment before it gets the focus back, and still has its old value.
        self.board.wait_for_pixel((500, 230), FOCUSED_ROW)
        self.press("left")
        return self.board.wait_for_pixel((500, 230), WHITE, "setup-boot-order")

    def look_and_discard(self, boot_page: Image.Image):
        self.board.wait_for_pixel(MENU["Information"], BLUE)
        self.press("down", "down", "down")
        # The menu shows its new entry at once, and the page only when the browser has sent it: a
        # still screen may yet hold the old page.
        self.board.wait_for_pixel(MENU["Boot"], BLUE)
        page = (444, 75, 1850, 340)
        self.board.wait_for_screen(
            lambda screen: screen.crop(page) == boot_page.crop(page), "the saved boot page"
        )
        self.press("up", "up")
        self.board.wait_for_pixel(WAKE_TRACK, BLUE, tolerance=4)

        self.press("f1")
        self.board.wait_for_pixel(HELP, FRAME, "setup-help")
        self.press("esc", "f9")
        self.board.wait_for_pixel(CONFIRMATION, FRAME)
        self.press("enter")
        self.board.wait_for_pixel(WAKE_TRACK, GRAY)
        self.press("esc")
        self.board.wait_for_pixel(CONFIRMATION, FRAME)
        self.press("enter")

    def edit_host_page(self):
        """These forms are the host firmware's, and know nothing of our browser."""
        self.board.wait_for_pixel(FIRST_TILE, FOCUSED_ROW, "setup-front-page")
        self.press("enter")
        self.board.wait_for_pixel(FIRST_HOST_ROW, FOCUSED_ROW)
        self.press("esc", "right", "enter")
        self.board.wait_for_pixel(BOOT_MENU, FRAME, "setup-boot-menu")

        # The boot maintenance page, whose sixth row is the time-out.
        self.press("esc", "right", "enter")
        self.board.wait_for_pixel(FIRST_HOST_ROW, FOCUSED_ROW)
        self.press(*["down"] * 5, "enter", "1")
        self.board.wait_for_pixel(QUESTION_FRAME, DARK_DIALOG)
        self.press("enter", "enter", "f10", "esc", "left", "left")
        self.board.wait_for_pixel(FIRST_TILE, FOCUSED_ROW)
        self.press("down", "enter")


if __name__ == "__main__":
    unittest.main()
