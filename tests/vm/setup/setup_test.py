"""The setup utility on the board, by key and by pointer. Its screenshots are those of the README.

Rows, tiles and menu entries are found by their prompts and titles, and a step goes to the row that
it needs even on entering a page, so a row put first on a page changes no step. Only the dialogs,
which open where the display engine centres them, are found at a point of their frame."""

import unittest

from harness import Board
from harness.looks import (
    BESIDE_THE_LANGUAGES,
    BOOT_MENU,
    CONFIRMATION,
    DARK_DIALOG,
    DATE_DIALOG,
    FRAME,
    HELP,
    QUESTION_FRAME,
    WHITE,
)
from harness.setup_screen import SetupScreen


class Setup(unittest.TestCase):
    def press(self, *keys: str) -> None:
        self.board.keyboard.press(*keys)

    def test_settings_survive_a_reset(self):
        with Board("SetupTest", iscsi=True) as self.board:
            self.setup = SetupScreen(self.board)
            self.setup.wait_for_chosen("Information", "setup-information")
            self.edit_configuration()
            self.edit_alarm()
            self.edit_owner()
            boot_page = self.edit_boot_order()
            self.press("f10")
            self.board.wait_for_pixel(CONFIRMATION, FRAME, "setup-confirmation")
            self.press("enter")
            self.board.wait_for_reset()

            self.board.wait_for("The second visit")
            self.look_and_discard(boot_page)
            self.board.wait_for_reset()

            self.edit_host_page()
            self.board.wait_for_pass()

    def edit_configuration(self):
        setup = self.setup
        setup.tap_menu("Configuration")
        self.press("right")
        setup.go_to_row("Language")

        # A click beside the options leaves the language as it is.
        self.press("enter", "down")
        setup.wait_for_option("简体中文")
        self.board.tablet.tap(*BESIDE_THE_LANGUAGES)
        setup.wait_for_focus("Language")
        setup.wait_for_value("Language", "English")

        setup.go_to_row("Start-up Screen Resolution")
        self.press("enter", "down")
        setup.wait_for_option("Native", "setup-drop-down")
        self.press("enter")
        setup.wait_for_value("Start-up Screen Resolution", "Native")
        setup.tap(setup.switch_of("Wake on Network"))
        setup.wait_for_value("Wake on Network", "Enabled")
        self.press("up")
        setup.wait_for_focus("Start-up Screen Resolution", "setup-configuration")

    def edit_alarm(self):
        setup = self.setup
        setup.go_to_row("Wake on Alarm")
        self.press("enter")
        setup.go_to_row("Repeat")
        self.press("f5")
        setup.go_to_row("Alarm Time")
        self.press("enter", "f6")
        self.board.wait_for_pixel(DATE_DIALOG, FRAME, "setup-time")
        self.press("enter", "enter", "enter", "enter")
        # Only a monthly alarm has a day.
        setup.go_to_row("Day of the Month")
        self.press("enter", "1", "5")
        self.board.wait_for_pixel(QUESTION_FRAME, DARK_DIALOG, "setup-number")
        self.press("enter", "enter", "left")

    def edit_owner(self):
        setup = self.setup
        setup.go_to_row("Owner Record")
        self.press("enter")
        setup.go_to_row("Owner's Name")
        self.press("enter")
        self.board.wait_for_pixel(QUESTION_FRAME, DARK_DIALOG)
        self.board.keyboard.type("Ada\n\n")
        # The 31st of January becomes the 29th of February.
        setup.go_to_row("Purchase Date")
        self.press("enter", "right", "f5", "left", "f6")
        self.board.wait_for_pixel(DATE_DIALOG, FRAME, "setup-date")
        self.press("enter", "enter", "enter", "enter", "esc")

    def edit_boot_order(self):
        setup = self.setup
        setup.wait_for_focus("Owner Record")
        self.press("left")
        setup.go_to_menu("Boot")
        self.press("right")
        setup.go_to_row("Boot Device Order")
        self.press("enter", "down", "f6")
        self.board.wait_for_pixel(QUESTION_FRAME, DARK_DIALOG, "setup-ordered-list")
        self.press("enter", "left", "enter")
        self.board.wait_for_pixel(QUESTION_FRAME, WHITE)
        # The row is white for a moment before it gets the focus back, and still has its old value.
        setup.wait_for_focus("Boot Device Order")
        self.press("left")
        rows = setup.rows().as_tuple()
        return setup.wait_for_no_focus("setup-boot-order").crop(rows)

    def look_and_discard(self, boot_page):
        setup = self.setup
        setup.wait_for_chosen("Information")
        setup.go_to_menu("Boot")
        # The menu shows its new entry at once, and the page only when the browser has sent it: a
        # still screen may yet hold the old page, and so may the report of where its rows lie.
        setup.row_of("Boot Device Order")
        rows = setup.rows().as_tuple()
        self.board.wait_for_screen(
            lambda screen: screen.crop(rows) == boot_page, "the saved boot page"
        )
        setup.go_to_menu("Configuration")
        setup.wait_for_value("Wake on Network", "Enabled")

        self.press("f1")
        self.board.wait_for_pixel(HELP, FRAME, "setup-help")
        self.press("esc", "f9")
        self.board.wait_for_pixel(CONFIRMATION, FRAME)
        self.press("enter")
        setup.wait_for_value("Wake on Network", "Disabled")
        self.press("esc")
        self.board.wait_for_pixel(CONFIRMATION, FRAME)
        self.press("enter")

    def edit_host_page(self):
        """These forms are the host firmware's, and know nothing of our browser."""
        setup = self.setup
        setup.go_to_row("Device Manager", "setup-front-page")
        self.press("enter")
        setup.wait_for_report(lambda report, screen: setup.focused_row(report, screen), "a row")
        self.press("esc")
        setup.go_to_row("Boot Manager")
        self.press("enter")
        self.board.wait_for_pixel(BOOT_MENU, FRAME, "setup-boot-menu")

        self.press("esc")
        setup.go_to_row("Boot Maintenance Manager")
        self.press("enter")
        setup.go_to_row("Auto Boot Time-out")
        self.press("enter", "1")
        self.board.wait_for_pixel(QUESTION_FRAME, DARK_DIALOG)
        self.press("enter", "enter", "f10", "esc")
        setup.go_to_row("Continue")
        self.press("enter")


if __name__ == "__main__":
    unittest.main()
