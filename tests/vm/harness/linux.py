"""A Debian kernel with a busybox initramfs, as files for the board's EFI system partition."""

import re
import stat
import subprocess
from pathlib import Path

from board import emulator

from . import needs, processors
from .board import Board, build_folder

MODULES = ["efivarfs", "ahci", "sd_mod", "vfat", "nls_cp437", "nls_ascii"]
PROGRAMS = ["/bin/busybox", "/usr/sbin/dmidecode", "/bin/efibootmgr"]

# Gives the script /sys, /proc, /dev, the EFI variables and the disk. It prints to the serial port.
_MOUNTS = """#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for module in /modules/*; do insmod $module; done
mount -t efivarfs efivarfs /sys/firmware/efi/efivars
"""
_RUN = 'sh -e /script > /dev/ttyS0 2>&1; echo "The script ended with status $?." > /dev/ttyS0'
INIT = f"""{_MOUNTS}until [ -e /dev/sda1 ]; do sleep 0.1; done
{_RUN}
exec sleep 9999
"""

# The same in the operating system on the second disk, which gets the script and the files.
# Its own programs may refuse to run in a chroot, so it becomes the root. The kernel finds the two
# disks in either order: the root is the one without partitions.
_ROOT_MODULES = ["crc32c_generic", "ext4"]
_INIT_IN_ROOT = f"""{_MOUNTS}until [ -e /dev/sdb ] && [ -e /dev/sda1 -o -e /dev/sdb1 ]; do
  sleep 0.1
done
disk=/dev/sda
[ -e /dev/sda1 ] && disk=/dev/sdb
mkdir -p /root
mount -t ext4 $disk /root
cp -r /carried/. /root/
for folder in proc sys dev; do mount --move /$folder /root/$folder; done
exec switch_root /root /bin/sh -c '{_RUN}; exec sleep 9999'
"""


def _kernel_folder() -> Path:
    """The kernel's modules come with it, so the kernel stands for the folder."""
    folder = build_folder().parent / "linux"
    needs.built(folder / "vmlinuz", "Debian's kernel")
    return folder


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


def initramfs(script: str, files: dict[str, bytes], *, in_root: bool = False) -> bytes:
    """The guest runs the shell script and stops at its first failure. `files` are put in its root.

    With `in_root`, both go to the root on the second disk (see `root_disk`), and the script runs
    there.
    """
    ours = {"script": script.encode(), **files}
    if in_root:
        carried = {f"carried/{name}": data for name, data in ours.items()}
        content = {"init": _INIT_IN_ROOT.encode(), **carried}
    else:
        content = {"init": INIT.encode(), **ours}
    for program in PROGRAMS:
        content[f"bin/{Path(program).name}"] = Path(program).read_bytes()
        for library in _shared_libraries(program):
            content[library.lstrip("/")] = Path(library).read_bytes()
    modules = MODULES + _ROOT_MODULES if in_root else MODULES
    for position, module in enumerate(_in_load_order(modules, [])):
        content[f"modules/{position:02}-{module.name}"] = module.read_bytes()
    return _cpio(content)


def root_disk(image: Path) -> list[str]:
    """Arguments of the board for a second disk with that image of a root.

    The guest's writes outlive its resets but not the board, and never reach the image.
    """
    needs.built(image, "the root disk")
    drive = f"if=none,id=root,format=raw,snapshot=on,file={emulator.quoted(image)}"
    return ["-drive", drive, "-device", "ide-hd,bus=ide.1,drive=root"]


# The kernel's words for a processor that no longer makes progress. On this board the kernel never
# came back from one: it went on repeating them until the wait ran out, ten minutes later.
_STALLS = ("BUG: soft lockup", "self-detected stall")


def _tops_of_stacks(board: Board) -> str:
    """The words on top of each processor's stack in the kernel. One caught taking the same
    exception over and over sits at the handler's entry with the exception's frame there: the first
    word is where it came from, and the byte before that, read from memory, shows whether a
    breakpoint is still there."""
    board.qmp.execute("stop")
    try:
        lines = []
        for processor in processors.read(board.qmp):
            if processor.rsp < processors.KERNEL_SPACE or processor.in_user_mode:
                continue
            # The monitor reads memory as the processor that it has chosen sees it.
            processors.monitor(board.qmp, f"cpu {processor.index}")
            words = processors.monitor(board.qmp, f"x/6gx {processor.rsp:#x}")
            lines.append(f"CPU {processor.index} at {processor.rip:#x}, its stack:\n{words}")
            came_from = re.search(r": *0x([0-9a-f]+)", words)
            if came_from:
                before = int(came_from[1], 16) - 1
                lines.append(processors.monitor(board.qmp, f"x/8xb {before:#x}"))
        return "\n".join(lines)
    finally:
        board.qmp.execute("cont")


def wait_for_script(board: Board, boot: int = 1) -> str:
    """Waits until the guest's script has succeeded for that many times, and returns the last output."""

    def ended():
        assert "Kernel panic" not in board.serial_log
        lines = board.serial_log.splitlines()
        stalls = [line for line in lines if any(words in line for words in _STALLS)]
        assert not stalls, f"the kernel stalled: {stalls[0].strip()}\n{_tops_of_stacks(board)}"
        pieces = re.split(r"The script ended with status (\d+)\.", board.serial_log)
        return pieces[2 * boot - 2 : 2 * boot] if len(pieces) > 2 * boot else None

    output, status = board.wait_until(ended, "the guest's script", timeout=600)
    assert status == "0"
    return output
