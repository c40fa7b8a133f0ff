"""The setup utility after another program has damaged its settings."""

import unittest

from harness import Board

BLUE = (0x0F, 0x75, 0xBC)
INFORMATION = (20, 340)
CONFIRMATION = (621, 378)
FRAME = (0x3E, 0x8D, 0xDD)


class DamagedSettings(unittest.TestCase):
    def test_a_setup_variable_of_another_size_leaves_the_defaults(self):
        with Board("DamagedSettings") as board:
            board.wait_for("The settings are damaged")
            board.wait_for_reset()
            board.wait_for("Setup opens")
            board.wait_for_pixel(INFORMATION, BLUE, "damaged-settings")
            board.keyboard.press("esc")
            board.wait_for_pixel(CONFIRMATION, FRAME)
            board.keyboard.press("enter")
            board.wait_for_pass()


if __name__ == "__main__":
    unittest.main()
