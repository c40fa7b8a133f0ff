"""A Debian kernel with a busybox initramfs, as files for the board's EFI system partition."""

import re
import stat
import subprocess
from pathlib import Path

from .board import Board, build_folder

MODULES = ["efivarfs", "ahci", "sd_mod", "vfat", "nls_cp437", "nls_ascii"]
PROGRAMS = ["/bin/busybox", "/usr/sbin/dmidecode", "/bin/efibootmgr"]

# Gives the script /sys, /proc, /dev, the EFI variables and the disk. It prints to the serial port.
INIT = """#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for module in /modules/*; do insmod $module; done
mount -t efivarfs efivarfs /sys/firmware/efi/efivars
until [ -e /dev/sda1 ]; do sleep 0.1; done
sh -e /script > /dev/ttyS0 2>&1
echo "The script ended with status $?." > /dev/ttyS0
exec sleep 9999
"""


def _kernel_folder() -> Path:
    return build_folder().parent / "linux"


def _in_load_order(names: list[str], order: list[Path]) -> list[Path]:
    for name in names:
        module = next((_kernel_folder() / "modules").glob(name.replace("_", "[-_]") + ".ko"))
        if module not in order:
            needs = re.search(rb"depends=([^\0]*)", module.read_bytes())[1].decode()
            _in_load_order([need for need in needs.split(",") if need], order)
            order.append(module)
    return order


def _shared_libraries(program: str) -> list[str]:
    listing = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    return re.findall(r"(/\S+) \(0x", listing)


def _cpio(files: dict[str, bytes]) -> bytes:
    """The "newc" format. Every file is executable."""
    folders = {str(parent) for name in files for parent in Path(name).parents[:-1]}
    entries = [(name, stat.S_IFDIR, b"") for name in sorted(folders | {"proc", "sys", "dev", "mnt"})]
    entries += [(name, stat.S_IFREG, content) for name, content in files.items()]
    archive = bytearray()
    for number, (name, kind, content) in enumerate([*entries, ("TRAILER!!!", 0, b"")]):
        fields = [number, kind | 0o755, 0, 0, 1, 0, len(content), 0, 0, 0, 0, len(name) + 1, 0]
        header = "070701" + "".join(f"{field:08x}" for field in fields)
        for piece in (f"{header}{name}\0".encode(), content):
            archive += piece
            archive += bytes(-len(archive) % 4)
    return bytes(archive)


def kernel() -> bytes:
    return (_kernel_folder() / "vmlinuz").read_bytes()


def initramfs(script: str, files: dict[str, bytes]) -> bytes:
    """The guest runs the shell script and stops at its first failure. `files` are put in its root."""
    content = {"init": INIT.encode(), "script": script.encode(), **files}
    for program in PROGRAMS:
        content[f"bin/{Path(program).name}"] = Path(program).read_bytes()
        for library in _shared_libraries(program):
            content[library.lstrip("/")] = Path(library).read_bytes()
    for position, module in enumerate(_in_load_order(MODULES, [])):
        content[f"modules/{position:02}-{module.name}"] = module.read_bytes()
    return _cpio(content)


def wait_for_script(board: Board, boot: int = 1) -> str:
    """Waits until the guest's script has succeeded for that many times, and returns the last output."""

    def ended():
        assert "Kernel panic" not in board.serial_log
        pieces = re.split(r"The script ended with status (\d+)\.", board.serial_log)
        return pieces[2 * boot - 2 : 2 * boot] if len(pieces) > 2 * boot else None

    output, status = board.wait_until(ended, "the guest's script", timeout=600)
    assert status == "0"
    return output
