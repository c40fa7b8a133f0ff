"""The screens off the main road, on two displays; and setup on a small monitor."""

import unittest

from harness import Board

BLUE = (0x0F, 0x75, 0xBC)
FOCUSED_ROW = (0xCF, 0xE3, 0xF2)
FRAME = (0x3E, 0x8D, 0xDD)
DARK_DIALOG = (0x0C, 0x5E, 0x96)

FIRST_MENU_ENTRY = (20, 340)
SECOND_MENU_ENTRY = (20, 400)
CONFIRMATION = (621, 378)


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
            self.board.wait_for_pixel((545, 540), FRAME, "screens-menu")
            keyboard.press("down", "enter")

            # 15 is out of range, so the dialog stays for the last digit.
            self.board.wait_for_pixel((785, 415), DARK_DIALOG)
            keyboard.type("15\n\n0")
            self.board.wait_for_pixel((785, 415), DARK_DIALOG, "screens-number")
            keyboard.type("\n\n")

            self.board.wait_for_pixel((541, 300), FRAME)
            keyboard.type("abc\nabc\n")
            self.board.wait_for_pixel((541, 300), FRAME, "screens-password")
            keyboard.press("enter")

            self.board.wait_for_pixel((5, 5), DARK_DIALOG, "screens-confirm-page")
            keyboard.press("right", "enter")
            self.board.wait_for_pixel((527, 158), FRAME, "screens-message")
            keyboard.press("enter")

            self.board.wait_for_pixel((699, 365), FRAME, "screens-pavik-menu")
            keyboard.press("esc")

            self.board.wait_for_pixel(FIRST_MENU_ENTRY, BLUE)
            keyboard.press("n")
            self.board.wait_for_pixel(SECOND_MENU_ENTRY, BLUE, "screens-chinese")
            self.board.wait_for_screen(
                lambda first: first == self.board.screenshot(display="second"), "two equal displays"
            )
            keyboard.press("esc")
            self.board.wait_for_pixel(CONFIRMATION, FRAME, "screens-chinese-confirmation")
            keyboard.press("enter")
            self.board.wait_for_pass()

    def test_a_monitor_without_full_hd(self):
        with Board("SetupTest", arguments=["-global", "VGA.vgamem_mb=4"]) as self.board:
            screen = self.board.wait_for_pixel(FIRST_MENU_ENTRY, BLUE, "screens-small-monitor")
            self.assertEqual(screen.size, (1360, 768))


if __name__ == "__main__":
    unittest.main()
