"""The harness fails what should fail, and carries input, resets and Secure Boot."""

import contextlib
import io
import unittest

from harness import Board, BoardFailure


class Harness(unittest.TestCase):
    def test_input_reset_secure_boot_and_a_failed_check(self):
        with Board("HarnessTest", secure_boot=True) as board:
            board.wait_for("Boot 1: Secure Boot is 1")
            board.wait_for_screen(lambda screen: screen.getpixel((5, 5)) == (255, 0, 0), "red")
            with self.assertRaisesRegex(BoardFailure, "in vain"):
                board.wait_for_pass(timeout=0.2)
            board.keyboard.type("A")
            board.wait_for("Key A")
            board.wait_for_reset()
            with self.assertRaisesRegex(BoardFailure, "a check failed"):
                board.wait_for_pass()
            self.assertRegex(board.log, r"Got 0x2, expected 0x1\n.*harness_test.cpp:\d+: the check")

    def test_a_crash_fails_and_prints_the_log(self):
        with contextlib.redirect_stderr(io.StringIO()) as report:
            with self.assertRaisesRegex(BoardFailure, "crashed"), Board("HarnessTest") as board:
                board.wait_for("Boot 1")
                board.keyboard.type("!")
                board.wait_for_pass()
        self.assertIn("Key !", report.getvalue())

    def test_a_hang_is_placed_in_its_image_and_function(self):
        with contextlib.redirect_stderr(io.StringIO()) as report:
            with self.assertRaisesRegex(BoardFailure, "in vain"), Board("HarnessTest") as board:
                board.wait_for("Boot 1")
                board.keyboard.type("~")
                board.wait_for("Key ~")
                board.wait_for_pass(timeout=1)
        # The first processor spins in the application; the other waits in the host firmware.
        text = report.getvalue()
        self.assertRegex(text, r"CPU 0 running at 0x\w+ in HarnessTest at 0x\w+ \+ 0x\w+: "
                         r"\(anonymous namespace\)::SpinForever\(\)")
        self.assertRegex(text, r"CPU 1 halted at 0x\w+ in CpuDxe")
        # A sample taken inside the timer's interrupt finds the interrupted function first.
        self.assertRegex(text, r"On its stack:\n(0x\w+ in .*\n)*0x\w+ in HarnessTest .*: "
                         r"qyx::test::RunChecks\(\)")
        # The firmware's tick comes from the local APIC's timer, which the report shows.
        self.assertRegex(text, r"--- interrupts ---\n(.*\n)*Timer.*initial_count = [1-9]")


if __name__ == "__main__":
    unittest.main()
