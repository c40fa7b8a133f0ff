"""How long a key takes to show on the board, whose processor is emulated."""

import statistics

from harness import Board
from harness.setup_screen import SetupScreen


def milliseconds_for(board: Board, key: str) -> int:
    board.keyboard.press(key)
    return int(board.wait_for(r"Key to screen: (\d+) ms")[1])


def report(board: Board, what: str) -> None:
    times = [milliseconds_for(board, key) for key in ["down", "up"] * 8]
    print(f"Figure: {what} on the board, in ms from key to screen = {statistics.median(times)}")


with Board("SetupSpeed") as board:
    SetupScreen(board).wait_for_chosen("Information")
    report(board, "Switching the page")
    milliseconds_for(board, "down")
    milliseconds_for(board, "right")
    report(board, "Moving the selection")
