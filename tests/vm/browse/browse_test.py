"""A user visits setup twice: discards a change, then saves one from a keyboard plugged in later."""

import unittest

from harness import Board

RESOLUTION = r"Configuration / Start-up Screen Resolution"
FIRST_TILE, FOCUSED = (345, 195), (0xCF, 0xE3, 0xF2)
BOOT_MENU, FRAME = (540, 263), (0x3E, 0x8D, 0xDD)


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
        self.board.keyboard.press("down")
        self.board.wait_for("Configuration / Language.*")
        self.board.keyboard.press("right", "down")
        old = int(self.board.wait_for(RESOLUTION + r" = (\d).*")[1])
        self.board.keyboard.press("enter")
        self.answer("up" if old else "down", "enter", picture="browse_one_of")
        self.board.wait_for(f"{RESOLUTION} = {1 - old}.*")

    def wait_for_color(self, point, color):
        self.board.wait_for_screen(
            lambda screen: screen.getpixel(point) == color and screen == self.board.screenshot(),
            f"a still screen with {color} at {point}",
        )

    def boot_from_the_hosts_menu(self):
        self.board.wait_for_reset()
        self.wait_for_color(FIRST_TILE, FOCUSED)
        self.board.keyboard.press("right", "enter")
        self.wait_for_color(BOOT_MENU, FRAME)
        self.board.screenshot("browse_boot_menu")
        self.board.keyboard.press("enter")

    def test_discarding_and_saving(self):
        with Board("BrowseTest", iscsi=True) as board:
            self.board = board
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
