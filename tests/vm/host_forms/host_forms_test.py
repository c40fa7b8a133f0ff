"""The browser's model, built from the form sets of the host firmware."""

from harness import Board

with Board("HostFormsTest", iscsi=True) as board:
    board.wait_for_pass()
