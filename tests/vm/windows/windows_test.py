"""What the window manager draws reaches the emulator's display, with smooth edges."""

import re
import unittest

from harness import Board

ROW = (0xF3, 0xF3, 0xF3)
FIRST_ICON = (90, 24, 130, 64)
FIRST_PROMPT = (150, 24, 570, 64)


class Windows(unittest.TestCase):
    def test_a_page_of_text_and_images(self):
        with Board("WindowsTest") as board:
            board.wait_for("The page is shown")
            board.wait_for_screen(lambda screen: screen.getpixel((75, 25)) == ROW, "the first row")
            board.wait_for_screen(
                lambda screen: all(
                    len(set(screen.crop(area).getdata())) > 30 for area in (FIRST_ICON, FIRST_PROMPT)
                ),
                "the many shades of smooth edges",
            )
            board.screenshot("windows")
            board.keyboard.press("enter")
            board.wait_for_pass()
            print(re.search("A full repaint.*", board.log)[0])


if __name__ == "__main__":
    unittest.main()
