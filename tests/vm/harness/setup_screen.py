"""The setup utility as its user sees it: rows named by their prompts, menu entries and tiles by
their titles, wherever the display engine has put them. The board's window manager says where it
drew what (screen_report.py); the pixels say which row has the focus and which entry is chosen.

A text names a row when the screen shows it in that row alone: as it stands, after the "+" of a
link to another form, or cut short with an ellipsis."""

from collections.abc import Callable

from PIL import Image

from . import screen_report
from .board import Board, BoardFailure
from .looks import BLUE, FOCUSED_ROW, MENU_EDGE
from .screen_report import Box, Report, Text, Window

ROW = "SetupPageItem"
TILE = "FrontPageItem"
MENU_ENTRY = "SetupMenuItem"
SWITCH = "Switch"

# A row with the focus is mostly of its colour, and so is a chosen menu entry; a hint is not enough.
MARKED_PIXELS = 2000
# More presses than any page has rows.
MOST_STEPS = 64


class SetupScreen:
    """still: whether a report counts only with a still screen, which a blinking caret prevents."""

    def __init__(self, board: Board, still: bool = True):
        self.board = board
        self.still = still

    # What is on the screen

    def report(self) -> Report:
        return screen_report.read(self.board.state.devices) or Report([], [])

    def wait_for_report(
        self, condition: Callable[[Report, Image.Image], object], what: str, name: str | None = None
    ):
        """The first true result of the condition on a report and the still screen that it
        describes; with a name, the screen is then saved under it."""

        def look():
            screen = self.board.screenshot()
            report = self.report()
            result = condition(report, screen)
            if result and (not self.still or screen == self.board.screenshot()):
                return result
            return None

        try:
            result = self.board.wait_until(look, what)
        except BoardFailure as failure:
            shown = ", ".join(repr(text.text) for text in self.report().texts)
            raise BoardFailure(f"{failure}; the screen shows {shown}") from None
        if name:
            self.board.screenshot(name)
        return result

    def row_of(self, prompt: str) -> Window:
        """The row of the page, or the tile of the front page, whose prompt this is."""
        return self.wait_for_report(lambda report, _: _holder(report, prompt, ROW, TILE), prompt)

    def menu_entry(self, title: str) -> Window:
        return self.wait_for_report(lambda report, _: _holder(report, title, MENU_ENTRY), title)

    def rows(self) -> Box:
        """Where the rows of the page lie: the whole page would hold the pointer's cursor too."""

        def union(report: Report, _):
            boxes = [row.box for row in report.of_class(ROW)]
            return Box(
                min(box.left for box in boxes),
                min(box.top for box in boxes),
                max(box.right for box in boxes),
                max(box.bottom for box in boxes),
            ) if boxes else None

        return self.wait_for_report(union, "the rows of a page")

    def wait_for_text(self, text: str) -> Text:
        """The one place where the screen shows the text."""
        return self.wait_for_report(
            lambda report, _: _only([drawn for drawn in report.texts if _matches(drawn, text)]),
            f"'{text}' once on the screen",
        )

    def switch_of(self, prompt: str) -> Window:
        def find(report: Report, _):
            row = _holder(report, prompt, ROW)
            return _only(report.inside(row, SWITCH)) if row else None

        return self.wait_for_report(find, f"the switch of '{prompt}'")

    def focused_row(self, report: Report, screen: Image.Image) -> Window | None:
        return _most_marked(report.of_class(ROW) + report.of_class(TILE), screen, FOCUSED_ROW)

    def chosen_entry(self, report: Report, screen: Image.Image) -> Window | None:
        return _most_marked(report.of_class(MENU_ENTRY), screen, BLUE)

    # Waiting for the user's turn

    def wait_for_focus(self, prompt: str, name: str | None = None) -> Window:
        """Waits until the row of the prompt has the focus."""

        def focused(report: Report, screen: Image.Image):
            row = _holder(report, prompt, ROW, TILE)
            return row if row is not None and row == self.focused_row(report, screen) else None

        return self.wait_for_report(focused, f"the focus on '{prompt}'", name)

    def wait_for_no_focus(self, name: str | None = None) -> Image.Image:
        """Waits until no row of the page has the focus: it is in the menu, say."""

        def unfocused(report: Report, screen: Image.Image):
            return report.of_class(ROW) and self.focused_row(report, screen) is None

        self.wait_for_report(unfocused, "a page without focus")
        return self.board.screenshot(name)

    def wait_for_value(self, prompt: str, value: str, name: str | None = None) -> Window:
        """Waits until the row of the prompt shows the value."""

        def shows(report: Report, _):
            row = _holder(report, prompt, ROW)
            if row and any(_matches(text, value) for text in report.within(row)):
                return row
            return None

        return self.wait_for_report(shows, f"'{value}' in the row '{prompt}'", name)

    def wait_for_option(self, option: str, name: str | None = None) -> Text:
        """Waits until a list of options has that one marked: BLUE beside its text."""

        def marked(report: Report, screen: Image.Image):
            for text in report.find(option):
                x, y = text.box.left - 3, text.box.center[1]
                if screen.getpixel((x, y)) == BLUE:
                    return text
            return None

        return self.wait_for_report(marked, f"the option '{option}' marked", name)

    def wait_for_chosen(self, title: str, name: str | None = None) -> Image.Image:
        """Waits until the menu entry of that title is chosen: BLUE at its left edge."""
        entry = self.menu_entry(title)
        return self.board.wait_for_pixel(
            (MENU_EDGE, entry.box.center[1]), BLUE, name, tolerance=1, still=self.still
        )

    # Acting

    def tap(self, what: Window | Text | Box) -> None:
        """Taps the middle of a window, of a text or of a box."""
        box = what if isinstance(what, Box) else what.box
        self.board.tablet.tap(*box.center)

    def tap_menu(self, title: str) -> None:
        """Taps the menu entry, and waits until it is chosen."""
        self.tap(self.menu_entry(title))
        self.wait_for_chosen(title)

    def go_to_row(self, prompt: str, name: str | None = None) -> Window:
        """Moves the focus with the arrow keys, one row or tile at a time, to the prompt's.

        It waits for a page that shows the prompt and has a row with the focus, so a step that has
        just entered a page names the row it needs, not the one that gets the focus first."""
        row = self._step_to(prompt, self.focused_row, (ROW, TILE), "row")
        if name:
            self.board.screenshot(name)
        return row

    def go_to_menu(self, title: str) -> Window:
        """Moves the menu's choice with the arrow keys to the entry of that title."""
        return self._step_to(title, self.chosen_entry, (MENU_ENTRY,), "menu entry")

    def _step_to(self, text: str, marked, classes: tuple[str, ...], kind: str) -> Window:
        def both(report: Report, screen: Image.Image):
            # A key that moves the focus into the page may still be on its way.
            target = _holder(report, text, *classes)
            current = marked(report, screen) if target else None
            return (target, current) if current else None

        for _ in range(MOST_STEPS):
            target, current = self.wait_for_report(both, f"the {kind} '{text}' and a marked {kind}")
            if current.box == target.box:
                return target
            self.board.keyboard.press(_key_towards(current.box, target.box))
            self.wait_for_report(
                lambda report, screen: marked(report, screen) not in (None, current),
                f"the {kind} after {current.box}, on the way to '{text}'",
            )
        raise BoardFailure(f"the arrow keys never reached the {kind} '{text}'")


def _key_towards(start: Box, goal: Box) -> str:
    if goal.top != start.top:
        return "down" if goal.top > start.top else "up"
    return "right" if goal.left > start.left else "left"


def _matches(drawn: Text, wanted: str) -> bool:
    if drawn.text in (wanted, "+" + wanted):
        return True
    for ellipsis in ("...", "\u2026"):
        if drawn.text.endswith(ellipsis) and len(drawn.text) > len(ellipsis):
            return wanted.startswith(drawn.text.removesuffix(ellipsis))
    return False


def _only(items: list):
    return items[0] if len(items) == 1 else None


def _holder(report: Report, text: str, *class_names: str) -> Window | None:
    """The one window of the first of the classes that holds every place where the screen shows
    the text: a tile may show its title twice."""
    drawn = [candidate for candidate in report.texts if _matches(candidate, text)]
    for class_name in class_names:
        holders = {report.window_around(candidate, class_name) for candidate in drawn}
        if len(holders) == 1 and None not in holders:
            return holders.pop()
    return None


def _most_marked(windows: list[Window], screen: Image.Image, color) -> Window | None:
    counted = [(_count(screen, window.box, color), window) for window in windows]
    count, window = max(counted, default=(0, None), key=lambda pair: pair[0])
    return window if count >= MARKED_PIXELS else None


def _count(screen: Image.Image, box: Box, color: tuple[int, int, int]) -> int:
    area = max(1, (box.right - box.left) * (box.bottom - box.top))
    colors = screen.crop(box.as_tuple()).getcolors(area) or []
    return next((count for count, found in colors if found == color), 0)
