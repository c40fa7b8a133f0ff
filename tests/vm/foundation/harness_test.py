"""The harness fails what should fail, and carries input, resets and Secure Boot."""

import unittest

from harness import Board, BoardFailure


class Harness(unittest.TestCase):
    def test_input_reset_secure_boot_and_a_failed_check(self):
        with Board("HarnessTest", secure_boot=True) as board:
            board.wait_for("Boot 1: Secure Boot is 1")
            board.wait_for_screen(lambda screen: screen.getpixel((5, 5)) == (255, 0, 0), "red")
            board.keyboard.type("A")
            board.wait_for("Key A")
            board.wait_for_reset()
            with self.assertRaisesRegex(BoardFailure, "a check failed"):
                board.wait_for_pass()
            self.assertRegex(board.log, r"Got 0x2, expected 0x1\n.*harness_test.cpp:\d+: the check")


if __name__ == "__main__":
    unittest.main()
