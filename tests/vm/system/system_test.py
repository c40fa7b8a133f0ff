"""All fourteen drivers on one board, with a real operating system as the judge.

Logo, setup, save, reset; Linux, which leaves a capsule; reset, capsule, reset; Linux again.
"""

import re

from harness import Board, build_folder, built, capsules, linux, sign
from harness.looks import CONFIRMATION, CURSOR_START, FRAME, LOGO_BLUE, LOGO_MIDDLE
from harness.setup_screen import SetupScreen
RETIMER_VERSION = 312

# Lines of each SMBIOS record that SmbiosOemDataDxe writes or adds, as dmidecode prints them.
OUR_RECORDS = {
    0: ["Vendor: ORLEND", "Version: ABCD41WW", "BIOS Revision: 1.41"],
    1: [
        "Product Name: 20XY",
        "Serial Number: QX0012AB",
        "SKU Number: ORLEND_MT_20XY_BU_tolm_FM_FamB",
    ],
    2: ["Product Name: 20XYA001WW", "Serial Number: QX0012AB"],
    3: ["Type: Convertible", "Serial Number: QX0012AB"],
    24: ["Power-On Password Status: Disabled"],
    200: ["Header and Data:", "Strings:\n\t\tQyx\n\t\t20XY"],
}

SCRIPT = f"""
variables=/sys/firmware/efi/efivars
grep -r . /sys/firmware/efi/esrt/entries
if [ -e $variables/LeftByTool-* ]; then
  echo "The tool's variable holds $(tail -c 1 $variables/LeftByTool-*)"
  exit
fi

dmesg | grep ACPI
dmidecode
grep -l ORLEND /sys/firmware/acpi/tables/[NS]*
cat /sys/bus/acpi/devices/ORLN0001:00/path
efibootmgr
taskset 1 /guest_tool
taskset 2 /guest_tool

mount -t vfat /dev/sda1 /mnt
mkdir /mnt/{capsules.FOLDER}
cp /retimer.cap /mnt/{capsules.FIRST_FILE}
umount /mnt
dd if=/request of=$variables/{capsules.OS_INDICATIONS} conv=notrunc
"""


def expect(output: str, *parts: str) -> None:
    for part in parts:
        assert part in output, f"'{part}' is missing"


def change_a_setting() -> None:
    board.wait_for("The logo is up")
    assert board.screenshot().getpixel(LOGO_MIDDLE) == LOGO_BLUE
    board.keyboard.press("space")

    setup = SetupScreen(board)
    setup.wait_for_chosen("Information")
    # The pointer driver puts the cursor in the middle, and the mouse moves it.
    x, y = CURSOR_START
    board.wait_for_cursor(x, y)
    board.mouse.move_by(10, 0)
    board.wait_for_cursor(x + 10, y, "the cursor's move")
    setup.go_to_menu("Configuration")
    board.keyboard.press("right")
    setup.go_to_row("Wake on Network")
    board.keyboard.press("enter")
    setup.wait_for_value("Wake on Network", "Enabled")
    board.keyboard.press("f10")
    board.wait_for_pixel(CONFIRMATION, FRAME, still=False)
    board.keyboard.press("enter")
    board.wait_for_reset()


def check_acpi(output: str) -> None:
    assert not re.search(r"ACPI (BIOS )?(Error|Warning|Exception)|Firmware Bug", output)
    # The kernel goes on with ACPI only if our handler has set SCI_EN.
    expect(output, "ACPI: Interpreter enabled", "tables/NHLT", r"\_SB_.PCI0.TPAD")
    # Each table of AML, ours among them, was loaded.
    aml_tables = len(re.findall(r"ACPI: [DS]SDT 0x", output))
    expect(output, f"ACPI: {aml_tables} ACPI AML tables successfully acquired and loaded")
    assert output.count("tables/SSDT") == 3
    ec_acpi_mode = int(board.wait_for(r"ACPI mode is at offset (\w+)")[1], 16)
    assert board.state.devices.read_bytes()[ec_acpi_mode] == 1


def check_smbios(output: str) -> None:
    assert not re.search(r"Invalid entry length|Wrong DMI structures", output)
    header = r"^Handle 0x\w+, DMI type (\d+), \d+ bytes\n(.*?)\n\n"
    records = dict(re.findall(header, output, re.MULTILINE | re.DOTALL))
    for kind, lines in OUR_RECORDS.items():
        assert str(kind) in records, f"no record of type {kind}"
        for line in lines:
            assert line in records[str(kind)], f"type {kind} lacks '{line}'"


def check_smis(output: str) -> None:
    smbios = re.search(r"^\d+ structures occupying \d+ bytes", output, re.MULTILINE)[0]
    for answer in (
        "Version 2007, battery 80%",
        "Wake on network: 1",
        "Serial number in the flash: QX0012AB",
        f"Plug and Play: {smbios}",
    ):
        assert output.count(answer) == 2, f"'{answer}' did not come from both processors"


def retimer_entry(output: str) -> dict[str, str]:
    entry = re.search(rf"(entry\d+)/fw_class:{capsules.RETIMER}", output)[1]
    return dict(re.findall(rf"{entry}/(\w+):(\S+)", output))


guest_tool = built(build_folder() / "tests/vm/system/guest_tool", "the guest tool")
guest_files = {
    "guest_tool": guest_tool.read_bytes(),
    "retimer.cap": capsules.retimer_capsule(RETIMER_VERSION),
    "request": capsules.DELIVERY_REQUEST,
}
files = {"vmlinuz": sign(linux.kernel()), "initrd.img": linux.initramfs(SCRIPT, guest_files)}

with Board("LinuxLoader", secure_boot=True, files=files, add=["BootOptionsDxe"]) as board:
    change_a_setting()

    before = linux.wait_for_script(board)
    check_acpi(before)
    check_smbios(before)
    check_smis(before)
    # USB class, disk, optical disk, IPv4, IPv6, and then what has no place in the policy's table.
    assert re.search(r"BootOrder: B004,B003,B006,B002,B001,B005,\S+,5E70\s", before)
    assert int(retimer_entry(before)["fw_version"]) < RETIMER_VERSION

    board.reset()
    board.wait_for_reset()
    after = linux.wait_for_script(board, boot=2)
    expect(after, "The tool's variable holds !")
    entry = retimer_entry(after)
    assert int(entry["fw_version"]) == int(entry["last_attempt_version"]) == RETIMER_VERSION, entry
    assert entry["last_attempt_status"] == "0"
    assert board.disk.names(capsules.FOLDER) == []
