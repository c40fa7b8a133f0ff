"""Counts the instructions of tool calls. The limits are in the application."""

from harness import Board

# One processor: while instructions are counted, the host firmware can wait for a second for ever.
COUNTING = ["-icount", "shift=6,sleep=off", "-smp", "1"]

with Board("FlashToolSpeed", add=["ToolProbeSmm"], arguments=COUNTING) as board:
    board.wait_for_pass()
    print(board.log)
