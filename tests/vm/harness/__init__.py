"""Drives the virtual board from a test. See tests/vm/README.md."""

from .board import Board, BoardFailure, build_folder, manifest
from .needs import UndeclaredNeed, built, check_every_open
from .signing import sign

check_every_open()

__all__ = ["Board", "BoardFailure", "UndeclaredNeed", "build_folder", "built", "manifest", "sign"]
