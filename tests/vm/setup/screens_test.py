"""The screens off the main road, on two displays; and setup on a small monitor."""

import unittest

from harness import Board
from harness.looks import (
    CONFIRMATION,
    DARK_DIALOG,
    FRAME,
    MESSAGE,
    NUMBER_DIALOG,
    PASSWORD_ALONE,
    PAVIK_MENU,
    QUESTION_FRAME,
    SCREENS_MENU,
)
from harness.setup_screen import SetupScreen


class Screens(unittest.TestCase):
    def test_dialogs_menus_and_languages(self):
        with Board(
            "ScreensTest",
            add=["SetupCanvasForDevelopersDxe"],
            without=["SetupCanvasDxe"],
            without_host=["SetupBrowser", "DisplayEngine"],
            arguments=["-device", "secondary-vga,id=second,xres=1920,yres=1080"],
        ) as self.board:
            keyboard = self.board.keyboard
            setup = SetupScreen(self.board)
            self.board.wait_for_pixel(SCREENS_MENU, FRAME, "screens-menu")
            keyboard.press("down", "enter")

            # 15 is out of range, so the dialog stays for the last digit.
            self.board.wait_for_pixel(NUMBER_DIALOG, DARK_DIALOG)
            keyboard.type("15\n\n0")
            self.board.wait_for_pixel(NUMBER_DIALOG, DARK_DIALOG, "screens-number")
            keyboard.type("\n\n")

            self.board.wait_for_pixel(PASSWORD_ALONE, FRAME)
            keyboard.type("abc\nabc\n")
            self.board.wait_for_pixel(PASSWORD_ALONE, FRAME, "screens-password")
            keyboard.press("enter")

            self.board.wait_for_pixel(QUESTION_FRAME, DARK_DIALOG, "screens-confirm-page")
            keyboard.press("right", "enter")
            self.board.wait_for_pixel(MESSAGE, FRAME, "screens-message")
            keyboard.press("enter")

            self.board.wait_for_pixel(PAVIK_MENU, FRAME, "screens-pavik-menu")
            keyboard.press("esc")

            setup.wait_for_chosen("信息")
            keyboard.press("n")
            setup.wait_for_chosen("配置", "screens-chinese")
            self.board.wait_for_screen(
                lambda first: first == self.board.screenshot(display="second"), "two equal displays"
            )
            keyboard.press("esc")
            self.board.wait_for_pixel(CONFIRMATION, FRAME, "screens-chinese-confirmation")
            keyboard.press("enter")
            self.board.wait_for_pass()

    def test_a_monitor_without_full_hd(self):
        with Board("SetupTest", arguments=["-global", "VGA.vgamem_mb=4"]) as self.board:
            screen = SetupScreen(self.board).wait_for_chosen("Information", "screens-small-monitor")
            self.assertEqual(screen.size, (1360, 768))


if __name__ == "__main__":
    unittest.main()
