"""Counts the instructions of tool calls. The limits are in the application."""

from harness import Board

# The counts are those of both processors, since every SMI gathers both.
COUNTING = ["-icount", "shift=6,sleep=off"]

with Board("FlashToolSpeed", add=["ToolProbeSmm"], arguments=COUNTING) as board:
    board.wait_for_pass()
    print(board.log)
