"""Counts the instructions of tool calls. The limits are in the application."""

from harness import Board

# A second processor would add the instructions with which it waits for the first.
COUNTING = ["-icount", "shift=6,sleep=off", "-smp", "1"]

with Board("FlashToolSpeed", add=["ToolProbeSmm"], arguments=COUNTING) as board:
    board.wait_for_pass()
    print(board.log)
