"""A user visits setup twice: discards a change, then saves one from a keyboard plugged in later."""

import unittest

from harness import Board
from harness.looks import BOOT_MENU, FRAME
from harness.setup_screen import SetupScreen

RESOLUTION = r"Configuration / Start-up Screen Resolution"


class Browse(unittest.TestCase):
    def answer(self, *keys: str, picture: str | None = None):
        self.board.wait_for("Opened")
        if picture:
            self.board.screenshot(picture)
        self.board.keyboard.press(*keys)
        self.board.wait_for("Closed")

    def use_the_platforms_consoles(self):
        self.board.wait_for("Press x")
        self.board.keyboard.press("x")

    def change_the_resolution(self):
        self.setup.go_to_menu("Configuration")
        # The browser has sent the page: the menu alone may show it chosen before.
        self.board.wait_for("Configuration / .*")
        self.board.keyboard.press("right")
        self.setup.go_to_row("Start-up Screen Resolution")
        old = int(self.board.wait_for(RESOLUTION + r" = (\d).*")[1])
        self.board.keyboard.press("enter")
        self.answer("up" if old else "down", "enter", picture="browse_one_of")
        self.board.wait_for(f"{RESOLUTION} = {1 - old}.*")

    def boot_from_the_hosts_menu(self):
        self.board.wait_for_reset()
        self.setup.go_to_row("Boot Manager")
        self.board.keyboard.press("enter")
        self.board.wait_for_pixel(BOOT_MENU, FRAME, "browse_boot_menu")
        self.board.keyboard.press("enter")

    def test_discarding_and_saving(self):
        with Board("BrowseTest", iscsi=True) as board:
            self.board = board
            self.setup = SetupScreen(board)
            self.answer("enter", picture="browse_dialog_alone")
            self.use_the_platforms_consoles()

            board.wait_for("Information / .*")
            self.change_the_resolution()
            board.keyboard.press("esc")
            self.answer("enter", picture="browse_discard")
            self.use_the_platforms_consoles()
            self.assertIn("The consoles are back", board.serial_log)

            # Between ready-to-boot and the re-entry.
            self.use_the_platforms_consoles()

            # The emulator sends keys to its newest keyboard.
            consoles = int(board.wait_for(r"Information / .*, (\d) consoles")[1])
            board.qmp.execute("device_add", driver="usb-kbd", id="late")
            board.wait_for(f".*, {consoles + 1} consoles")
            self.change_the_resolution()
            board.keyboard.press("f10")
            self.answer("esc", picture="browse_save")
            board.keyboard.press("f10")
            self.answer("enter")
            board.wait_for("Saved")
            self.boot_from_the_hosts_menu()
            board.wait_for_pass()


if __name__ == "__main__":
    unittest.main()
