"""What the window manager draws reaches the emulator's display, with smooth edges."""

import re
import unittest

from harness import Board
from harness.looks import SAMPLE_FIRST_ICON, SAMPLE_FIRST_PROMPT, SAMPLE_ROW, SAMPLE_ROW_EDGE


class Windows(unittest.TestCase):
    def test_a_page_of_text_and_images(self):
        with Board("WindowsTest") as board:
            board.wait_for("The page is shown")
            board.wait_for_screen(
                lambda screen: screen.getpixel(SAMPLE_ROW_EDGE) == SAMPLE_ROW, "the first row"
            )
            board.wait_for_screen(
                lambda screen: all(
                    len(set(screen.crop(area).getdata())) > 30 for area in (SAMPLE_FIRST_ICON, SAMPLE_FIRST_PROMPT)
                ),
                "the many shades of smooth edges",
            )
            board.screenshot("windows")
            board.keyboard.press("enter")
            board.wait_for_pass()
            print(re.search("A full repaint.*", board.log)[0])


if __name__ == "__main__":
    unittest.main()
