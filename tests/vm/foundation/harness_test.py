"""The harness fails what should fail, and carries input, resets and Secure Boot."""

import contextlib
import io
import os
import unittest
from unittest import mock

from harness import Board, BoardFailure, UndeclaredNeed, build_folder, built, linux, manifest
from harness.needs import TEST_TARGET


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

    def test_what_the_target_does_not_build_is_refused_at_once(self):
        # CTest names the test, whose target builds only this folder's images on top of the board's.
        self.assertEqual(os.environ.get(TEST_TARGET), "vm_harness")
        refused = [
            ("the image LinuxLoader", "LinuxLoader.board", lambda: Board("LinuxLoader")),
            ("the image BootOptionsDxe", "BootOptionsDxe.board",
             lambda: Board("HarnessTest", add=["BootOptionsDxe"])),
            ("Debian's kernel", "linux_kernel", linux.kernel),
            ("the root disk", "fwupd_guest",
             lambda: linux.root_disk(build_folder().parent / "fwupd/root.img")),
            # A script that reads a built file itself, by any path to it.
            ("the file", "LinuxLoader.board",
             lambda: (build_folder() / "tests/../board_images/LinuxLoader.efi").read_bytes()),
            ("the file", "LinuxLoader.board",
             lambda: open(os.path.relpath(build_folder() / "board_images/LinuxLoader.efi"), "rb")),
        ]
        for what, target, use in refused:
            with self.subTest(what), self.assertRaisesRegex(
                UndeclaredNeed, rf"^vm_harness uses {what} .* add NEEDS {target} to qyx_vm_test"
            ):
                use()
        # Its own image, a file that no step of the build makes, and a script run by hand pass.
        self.assertEqual(manifest()["HarnessTest"].name, "HarnessTest")
        built(build_folder() / "screenshots/by_the_test.png")
        with mock.patch.dict(os.environ):
            del os.environ[TEST_TARGET]
            self.assertEqual(manifest()["LinuxLoader"].name, "LinuxLoader")


if __name__ == "__main__":
    unittest.main()
