"""All drivers on one board, with a real operating system as the judge."""

import re

from harness import Board, linux, sign

SCRIPT = """
dmesg | grep ACPI
dmidecode
grep -l ORLEND /sys/firmware/acpi/tables/[NS]*
cat /sys/bus/acpi/devices/ORLN0001:00/path
efibootmgr
"""

files = {"vmlinuz": sign(linux.kernel()), "initrd.img": linux.initramfs(SCRIPT, {})}
with Board("LinuxLoader", secure_boot=True, files=files, add=["BootOptionsDxe"]) as board:
    output = linux.wait_for_script(board)
    assert not re.search(r"ACPI (BIOS )?(Error|Warning)", output)
    for expected in ("ORLEND_MT_20XY_BU_tolm_FM_FamB", "tables/NHLT", r"\_SB_.PCI0.TPAD"):
        assert expected in output, expected

    # USB class, disk, optical disk, IPv4, IPv6, and then what has no place in the policy's table.
    assert re.search(r"BootOrder: B004,B003,B006,B002,B001,B005,\S+,5E70\s", output)

    # The kernel goes on with ACPI only if our handler has set SCI_EN.
    assert "ACPI: Interpreter enabled" in output
    ec_acpi_mode = int(board.wait_for(r"ACPI mode is at offset (\w+)")[1], 16)
    assert board.state.devices.read_bytes()[ec_acpi_mode] == 1
