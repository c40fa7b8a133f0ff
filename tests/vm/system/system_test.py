"""All drivers on one board, with a real operating system as the judge."""

import re

from harness import Board, linux, sign

SCRIPT = """
dmesg | grep ACPI
dmidecode
grep -l ORLEND /sys/firmware/acpi/tables/[NS]*
cat /sys/bus/acpi/devices/ORLN0001:00/path
"""

files = {"vmlinuz": sign(linux.kernel()), "initrd.img": linux.initramfs(SCRIPT, {})}
with Board("LinuxLoader", secure_boot=True, files=files) as board:
    output = linux.wait_for_script(board)
    assert not re.search(r"ACPI (BIOS )?(Error|Warning)", output)
    for expected in ("ORLEND_MT_20XY_BU_tolm_FM_FamB", "tables/NHLT", r"\_SB_.PCI0.TPAD"):
        assert expected in output, expected
