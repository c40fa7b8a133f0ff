"""The time from power-on until an application on the EFI system partition starts."""

import time

from board.manifest import Role
from harness import Board, manifest

ROUNDS = 5


def seconds_to_start(board: Board) -> float:
    start = time.monotonic()
    board.wait_for("The application has started")
    return time.monotonic() - start


def first_and_usual_boot(without: list[str]) -> tuple[float, float]:
    """Most of a new board's first boot goes into writing variables to the emulator's slow flash."""
    with Board("StartReporter", without=without) as board:
        first = seconds_to_start(board)
        board.power_off()
        board.power_on()
        return first, seconds_to_start(board)


def names(*roles: Role) -> list[str]:
    return [entry.name for entry in manifest().select() if entry.role in roles]


def report(what: str, rounds: list[list[float]]) -> None:
    bare, stand_ins, everything = map(min, zip(*rounds))
    print(f"Figure: {what} of the bare host firmware, in s = {bare:.2f}")
    added = 100 * (stand_ins - bare) / bare
    print(f"Figure: {what}, time added by the board's stand-ins, in % = {added:.0f}")
    added = 100 * (everything - stand_ins) / bare
    print(f"Figure: {what}, time added by the drivers, in % = {added:.0f}, at most 15")


# They take turns and the fastest of each counts, so that other work affects all three alike.
choices = [names(Role.PRODUCT, Role.BOARD), names(Role.PRODUCT), []]
rounds = [[first_and_usual_boot(without) for without in choices] for _ in range(ROUNDS)]
report("First boot", [[first for first, _ in boots] for boots in rounds])
report("Usual boot", [[usual for _, usual in boots] for boots in rounds])
