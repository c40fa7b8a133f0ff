"""The time from power-on until an application on the EFI system partition starts.

It is measured twice. By the wall clock, which other work on the machine disturbs. And counted: the
emulator then charges 2 ns of virtual time for each instruction, about its own pace, and the guest
waits as long in virtual time as it asks to. The time stamp counter shows that virtual time, in
nanoseconds, and no other work on the machine changes it. The emulator's slow writes to flash cost
the guest no instructions, so the counted first boot is about as fast as a usual one.
"""

import time

from board.manifest import Role
from harness import Board, manifest

ROUNDS = 5
STARTED = r"The application has started at time stamp (\d+)"
# One processor: while instructions are counted, the host firmware can wait for a second for ever.
COUNTING = ["-icount", "shift=1,sleep=off", "-smp", "1"]


def seconds_to_start(board: Board) -> float:
    start = time.monotonic()
    board.wait_for(STARTED)
    return time.monotonic() - start


def counted_seconds_to_start(board: Board) -> float:
    return int(board.wait_for(STARTED)[1]) / 1e9


def first_and_usual_boot(without: list[str], counted: bool = False) -> tuple[float, float]:
    """Most of a new board's first boot goes into writing variables to the emulator's slow flash."""
    measure = counted_seconds_to_start if counted else seconds_to_start
    with Board("StartReporter", without=without, arguments=COUNTING if counted else []) as board:
        first = measure(board)
        board.power_off()
        board.power_on()
        return first, measure(board)


def names(*roles: Role) -> list[str]:
    return [entry.name for entry in manifest().select() if entry.role in roles]


def report(what: str, rounds: list[list[float]]) -> None:
    bare, stand_ins, everything = map(min, zip(*rounds))
    print(f"Figure: {what} of the bare host firmware, in s = {bare:.2f}")
    added = 100 * (stand_ins - bare) / bare
    print(f"Figure: {what}, time added by the board's stand-ins, in % = {added:.1f}")
    added = 100 * (everything - stand_ins) / bare
    print(f"Figure: {what}, time added by the drivers, in % = {added:.1f}, at most 15")


def report_both(how: str, rounds: list[list[tuple[float, float]]]) -> None:
    report(f"First boot{how}", [[first for first, _ in boots] for boots in rounds])
    report(f"Usual boot{how}", [[usual for _, usual in boots] for boots in rounds])


choices = [names(Role.PRODUCT, Role.BOARD), names(Role.PRODUCT), []]
# They take turns and the fastest of each counts, so that other work affects all three alike.
report_both("", [[first_and_usual_boot(without) for without in choices] for _ in range(ROUNDS)])
# Counted boots differ by a few hundredths of a percent, so one round is enough.
report_both(" counted", [[first_and_usual_boot(without, counted=True) for without in choices]])
