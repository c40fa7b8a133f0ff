"""Boots the board with one test application, and passes if that says so."""

import argparse

from harness import Board

parser = argparse.ArgumentParser(description=__doc__)
parser.add_argument("application")
parser.add_argument("--add", nargs="*", default=[])
parser.add_argument("--without", nargs="*", default=[])
options = parser.parse_args()

with Board(options.application, add=options.add, without=options.without) as board:
    board.wait_for_pass()
    print(board.log)
