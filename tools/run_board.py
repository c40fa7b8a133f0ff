#!/usr/bin/python3
"""Boots the virtual board. Arguments after -- go to QEMU as they are."""

import argparse
import os
import signal
import socket
import subprocess
import sys
import tempfile
from pathlib import Path

from board import emulator

FIRMWARE = Path(__file__).resolve().parent.parent / "build/board/firmware.fd"
FIRST_VNC_PORT = 5900


def parse(arguments: list[str]) -> argparse.Namespace:
    parser = argparse.ArgumentParser(prog="./qyx run", description=__doc__)
    parser.add_argument("--headless", action="store_true", help="no window and no VNC")
    parser.add_argument(
        "--esp",
        type=Path,
        metavar="DIR",
        help="make the folder an EFI system partition and start its EFI/BOOT/BOOTX64.EFI",
    )
    parser.add_argument(
        "--state", type=Path, metavar="DIR", help="keep variables, flash and disk between runs"
    )
    parser.add_argument(
        "--firmware", type=Path, metavar="FILE", default=FIRMWARE, help="boot another firmware file"
    )
    split = arguments.index("--") if "--" in arguments else len(arguments)
    options = parser.parse_args(arguments[:split])
    options.emulator_arguments = arguments[split + 1 :]
    if options.esp and not options.esp.is_dir():
        parser.error(f"{options.esp} is not a folder")
    return options


def free_vnc_display() -> int:
    for display in range(100):
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", FIRST_VNC_PORT + display)) != 0:
                return display
    sys.exit("No VNC port is free.")


def choose_display(headless: bool) -> list[str]:
    if headless:
        print("The board runs without a display. Ctrl-C turns it off.")
        return ["-display", "none"]
    if os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"):
        print("The board runs in a window. Ctrl-Alt-G releases the mouse.")
        # The setup pointer takes the emulator's tablet for a touch screen, and draws no cursor.
        return ["-display", "gtk,zoom-to-fit=on,show-cursor=on"]
    display = free_vnc_display()
    print(f"The board's screen is at vnc://127.0.0.1:{FIRST_VNC_PORT + display}.")
    print("Ctrl-C turns it off.")
    return ["-display", f"vnc=127.0.0.1:{display}"]


def run(command: list[str]) -> int:
    sys.stdout.flush()
    # Open descriptors stay open, for emulator arguments that name them.
    with subprocess.Popen(command, close_fds=False) as process:
        # The emulator ends first, so that its files can be cleared away afterwards.
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(number, lambda *_: process.terminate())
        return process.wait()


def main() -> int:
    options = parse(sys.argv[1:])
    with tempfile.TemporaryDirectory(prefix="qyx-") as scratch:
        state = emulator.State(options.state or Path(scratch))
        if options.esp:
            state.insert_disk(options.esp)
        command = emulator.command_line(options.firmware, state) + choose_display(options.headless)
        print(f"Logs: {state.log} and {state.serial_log}")
        return run(command + options.emulator_arguments)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except OSError as error:
        sys.exit(f"The board cannot start: {error}")
