"""The setup utility after another program has damaged its settings."""

import unittest

from harness import Board
from harness.looks import CONFIRMATION, FRAME
from harness.setup_screen import SetupScreen


class DamagedSettings(unittest.TestCase):
    def test_a_setup_variable_of_another_size_leaves_the_defaults(self):
        with Board("DamagedSettings") as board:
            board.wait_for("The settings are damaged")
            board.wait_for_reset()
            board.wait_for("Setup opens")
            SetupScreen(board).wait_for_chosen("Information", "damaged-settings")
            board.keyboard.press("esc")
            board.wait_for_pixel(CONFIRMATION, FRAME)
            board.keyboard.press("enter")
            board.wait_for_pass()


if __name__ == "__main__":
    unittest.main()
