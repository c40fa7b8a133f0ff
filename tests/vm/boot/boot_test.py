"""What the screen shows while the board boots, and the boot manager's keys."""

import io
import unittest

from harness import Board
from harness.looks import LOGO_BLUE, SUBSTITUTE_PLATE
from PIL import Image

# The colour of the test's own logo.
ORANGE = (0xF0, 0x80, 0x10)


def bitmap(size: tuple[int, int], color: tuple[int, int, int]) -> bytes:
    file = io.BytesIO()
    Image.new("RGB", size, color).save(file, "BMP")
    return file.getvalue()


def look(board: Board, name: str) -> Image.Image:
    board.wait_for(f"Screen: {name}")
    screen = board.screenshot(f"logo-{name}")
    board.keyboard.press("space")
    # The host firmware writes its messages in the upper part.
    screen.paste((0, 0, 0), (0, 0, screen.width, 400))
    return screen


class Boot(unittest.TestCase):
    def assert_shows(self, screen: Image.Image, size: tuple[int, int], color: tuple[int, int, int]):
        """The screen is black but for a logo in its centre."""
        left, top = (screen.width - size[0]) // 2, (screen.height - size[1]) // 2
        self.assertEqual(screen.getbbox(), (left, top, left + size[0], top + size[1]))
        self.assertEqual(screen.getpixel((screen.width // 2, top + 8)), color)

    def test_custom_logo(self):
        files = {"EFI/orlend/logo/mine.bmp": bitmap((300, 200), ORANGE)}
        with Board("CustomLogoTest", add=["CustomLogoSwitchDxe"], files=files) as board:
            self.assert_shows(look(board, "firmware"), (480, 144), LOGO_BLUE)
            self.assert_shows(look(board, "custom"), (300, 200), ORANGE)
            self.assert_shows(look(board, "wrong-crc"), (480, 144), LOGO_BLUE)
            self.assertGreater(min(look(board, "substitute").getpixel(SUBSTITUTE_PLATE)), 0xF0)
            board.wait_for_pass()

    def test_large_panel_and_texts(self):
        with Board(
            "LargePanelTest",
            add=["LogoPolicyWithTextsDxe"],
            without=["LogoPolicyDxe", "HashServiceDxe"],
            without_host=["LogoDxe"],
            arguments=["-set", "device.display.xres=2560", "-set", "device.display.yres=1600"],
        ) as board:
            screen = look(board, "large-panel")
            line = (50, 500, 300, 520)
            self.assertGreater(screen.crop(line).getbbox()[2], 8 * len("CPUID : "))
            screen.paste((0, 0, 0), line)
            self.assert_shows(screen, (640, 192), LOGO_BLUE)
            board.wait_for_pass()

    def test_keys(self):
        # Without our browser the host's own menu is there, and shows on the serial port.
        board = Board(without=["SetupNavigatorDxe"])
        board.disk.path.unlink()

        def boot_tapping(key: str) -> None:
            board.power_off()
            board.power_on()
            board.wait_until(lambda: board.keyboard.press(key) or "chosen" in board.log, "a choice")

        with board:
            board.wait_for("Setup: entered")
            self.assertNotIn("chosen", board.log)

            for key in ("f1", "delete"):
                boot_tapping(key)
                board.wait_for("Setup: entered")
                self.assertNotIn('"Setup"', board.serial_log, "it was started as a boot option")

            boot_tapping("esc")
            board.wait_until(lambda: "Boot Manager" in board.serial_log, "the host's menu")
            self.assertNotIn("Setup: entered", board.log)


if __name__ == "__main__":
    unittest.main()
