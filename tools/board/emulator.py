"""The virtual board as a QEMU command line, and the files in which it keeps its state."""

from pathlib import Path

from .disk import Disk
from .variables import with_memory_plan

BLANK_VARIABLES = Path("/usr/share/OVMF/OVMF_VARS_4M.fd")

# The memory of the device models: see board/backend/emulator.h.
DEVICE_MEMORY_ADDRESS = 0x1_0000_0000
DEVICE_MEMORY_SIZE = 64 << 20

LOG_PORT = 0xE9


class State:
    """A folder with all that outlives a power cycle. What it lacks starts out new."""

    def __init__(self, folder: Path, variables: Path = BLANK_VARIABLES):
        folder.mkdir(parents=True, exist_ok=True)
        self.variables = folder / "variables.fd"
        self.devices = folder / "devices.bin"
        self.disk = Disk(folder / "disk.img")
        self.log = folder / "board.log"
        self.serial_log = folder / "serial.log"

        if not self.variables.exists():
            self.variables.write_bytes(with_memory_plan(variables.read_bytes()))
        with self.devices.open("ab") as file:
            file.truncate(DEVICE_MEMORY_SIZE)

    def insert_disk(self, content: Path | None = None) -> None:
        """Makes sure that there is a disk, and copies the folder's content to it."""
        if not self.disk.path.exists():
            files = [path for path in content.rglob("*") if path.is_file()] if content else []
            self.disk.format(2 * sum(file.stat().st_size for file in files))
        if content:
            self.disk.copy_folder(content)


def quoted(path: Path) -> str:
    """A path as the value of a QEMU option."""
    return str(path).replace(",", ",,")


def command_line(firmware: Path, state: State) -> list[str]:
    """Everything but the display, which the caller chooses."""
    options = [
        ("-name", "Qyx"),
        ("-machine", "q35,smm=on,nvdimm=on,vmport=off,accel=tcg"),
        ("-smp", "2"),
        ("-m", "512M,slots=1,maxmem=1G"),
        ("-nic", "none"),
        ("-global", "driver=cfi.pflash01,property=secure,value=on"),
        ("-drive", f"if=pflash,unit=0,format=raw,readonly=on,file={quoted(firmware)}"),
        ("-drive", f"if=pflash,unit=1,format=raw,file={quoted(state.variables)}"),
        # Non-volatile memory, because neither firmware nor operating system takes that for RAM.
        (
            "-object",
            f"memory-backend-file,id=devices,share=on,size={DEVICE_MEMORY_SIZE},"
            f"mem-path={quoted(state.devices)}",
        ),
        ("-device", f"nvdimm,memdev=devices,addr={DEVICE_MEMORY_ADDRESS:#x}"),
        ("-device", "VGA,id=display,xres=1920,yres=1080"),
        ("-device", "qemu-xhci,id=usb"),
        ("-device", "usb-tablet,id=tablet"),
        ("-device", "usb-mouse,id=mouse"),
        ("-chardev", f"file,id=log,path={quoted(state.log)}"),
        ("-device", f"isa-debugcon,iobase={LOG_PORT:#x},chardev=log"),
        ("-chardev", f"file,id=serial,path={quoted(state.serial_log)}"),
        ("-serial", "chardev:serial"),
    ]
    if state.disk.path.exists():
        options += [
            ("-drive", f"if=none,id=disk,format=raw,cache=unsafe,file={quoted(state.disk.path)}"),
            ("-device", "ide-hd,bus=ide.0,drive=disk,bootindex=0"),
        ]
    return ["qemu-system-x86_64", "-nodefaults", *(word for option in options for word in option)]
