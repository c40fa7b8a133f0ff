"""The screens off the main road, on two displays; and setup on a small monitor."""

import unittest

from harness import Board
from PIL import Image

BLUE = (0x0F, 0x75, 0xBC)
FOCUSED_ROW = (0xCF, 0xE3, 0xF2)
FRAME = (0x3E, 0x8D, 0xDD)
DARK_DIALOG = (0x0C, 0x5E, 0x96)

FIRST_MENU_ENTRY = (20, 340)
SECOND_MENU_ENTRY = (20, 400)
CONFIRMATION = (621, 378)


class Screens(unittest.TestCase):
    def expect(self, point, color, name: str | None = None) -> Image.Image:
        """Waits until the pixel has the colour and the screen is still."""
        board = self.board

        def shows(screen: Image.Image) -> bool:
            # Until the engine has set its mode, the screen may end before the point.
            pixel = screen.crop((*point, point[0] + 1, point[1] + 1)).getpixel((0, 0))
            return pixel == color and screen == board.screenshot()

        board.wait_for_screen(shows, f"{color} at {point}")
        return board.screenshot(f"screens-{name}" if name else None)

    def test_dialogs_menus_and_languages(self):
        with Board(
            "ScreensTest",
            add=["SetupCanvasForDevelopersDxe"],
            without=["SetupCanvasDxe"],
            without_host=["SetupBrowser", "DisplayEngine"],
            arguments=["-device", "secondary-vga,id=second,xres=1920,yres=1080"],
        ) as self.board:
            keyboard = self.board.keyboard
            self.expect((545, 540), FRAME, "menu")
            keyboard.press("down", "enter")

            # 15 is out of range, so the dialog stays for the last digit.
            self.expect((785, 415), DARK_DIALOG)
            keyboard.type("15\n\n0")
            self.expect((785, 415), DARK_DIALOG, "number")
            keyboard.type("\n\n")

            self.expect((541, 300), FRAME)
            keyboard.type("abc\nabc\n")
            self.expect((541, 300), FRAME, "password")
            keyboard.press("enter")

            self.expect((5, 5), DARK_DIALOG, "confirm-page")
            keyboard.press("right", "enter")
            self.expect((527, 158), FRAME, "message")
            keyboard.press("enter")

            self.expect((699, 365), FRAME, "pavik-menu")
            keyboard.press("esc")

            self.expect(FIRST_MENU_ENTRY, BLUE)
            keyboard.press("n")
            self.expect(SECOND_MENU_ENTRY, BLUE, "chinese")
            self.board.wait_for_screen(
                lambda first: first == self.board.screenshot(display="second"), "two equal displays"
            )
            keyboard.press("esc")
            self.expect(CONFIRMATION, FRAME, "chinese-confirmation")
            keyboard.press("enter")
            self.board.wait_for_pass()

    def test_a_monitor_without_full_hd(self):
        with Board("SetupTest", arguments=["-global", "VGA.vgamem_mb=4"]) as self.board:
            screen = self.expect(FIRST_MENU_ENTRY, BLUE, "small-monitor")
            self.assertEqual(screen.size, (1360, 768))


if __name__ == "__main__":
    unittest.main()
