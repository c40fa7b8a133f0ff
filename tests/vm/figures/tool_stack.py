"""The most SMM stack that a tool command takes, over the flash tool's whole run."""

import re

from harness import Board

# What a handler has on the host firmware.
STACK = 14 * 1024

with Board("FlashToolTest", add=["ToolProbeSmm"]) as board:
    board.wait_for_pass()
    depths = re.findall(r"^Command 0x\w+ takes (\d+) bytes of stack$", board.log, re.MULTILINE)
    deepest = max(map(int, depths))
    print(f"Figure: Deepest tool command, in bytes of SMM stack = {deepest}, at most {STACK}")
