"""PlatformPowerSmm in real SMIs, on the emulator's own reset and sleep registers."""

from harness import Board

for variant in ([], ["PlatformPowerSmm-variant"]):
    with Board("PowerTest", add=variant, arguments=["-no-shutdown"]) as board:
        board.wait_for_reset()
        board.wait_for("Pressing the power button")
        board.wait_for_shutdown()

with Board("MsrTest", add=["MsrSavingPowerSmm"], without=["PlatformPowerSmm"]) as board:
    board.wait_for_pass()
