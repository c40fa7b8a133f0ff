"""The time from power-on until an application on the EFI system partition starts."""

import time

from board.manifest import Role
from harness import Board, manifest

ROUNDS = 5


def seconds_to_start(without: list[str]) -> float:
    with Board("StartReporter", without=without) as board:
        start = time.monotonic()
        board.wait_for("The application has started")
        return time.monotonic() - start


def names(*roles: Role) -> list[str]:
    return [entry.name for entry in manifest().select() if entry.role in roles]


# They take turns and the fastest of each counts, so that other work affects all three alike.
choices = [names(Role.PRODUCT, Role.BOARD), names(Role.PRODUCT), []]
rounds = [[seconds_to_start(without) for without in choices] for _ in range(ROUNDS)]
bare, stand_ins, everything = map(min, zip(*rounds))

print(f"Figure: Boot of the bare host firmware, in s = {bare:.2f}")
print(f"Figure: Boot time added by the board's stand-ins, in % = {100 * (stand_ins / bare - 1):.0f}")
added = 100 * (everything - stand_ins) / bare
print(f"Figure: Boot time added by the drivers, in % = {added:.0f}, at most 15")
