"""Debian's fwupd, as a Linux user runs it, updates the retimer through a capsule on the disk.

Linux: fwupd lists the retimer and schedules the capsule; reset, capsule, reset; Linux again:
fwupd reads the outcome.
"""

import re

from harness import Board, build_folder, capsules, linux, sign

OLD_VERSION = 207
NEW_VERSION = 312
ESP = "/boot/efi"

# What a vendor puts beside the capsule in a cabinet.
METAINFO = f"""<?xml version="1.0" encoding="UTF-8"?>
<component type="firmware">
  <id>com.orlend.retimer.firmware</id>
  <name>Retimer</name>
  <summary>Firmware for the retimer of the USB4 port</summary>
  <provides><firmware type="flashed">{capsules.RETIMER}</firmware></provides>
  <metadata_license>CC0-1.0</metadata_license>
  <project_license>proprietary</project_license>
  <releases>
    <release version="{NEW_VERSION}" date="2026-12-01">
      <description><p>Version 3.12.</p></description>
    </release>
  </releases>
  <custom><value key="LVFS::VersionFormat">number</value></custom>
</component>
"""

# Each command's output follows a line "== NAME".
SCRIPT = f"""
export PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8
mount -t tmpfs tmpfs /run
mount -t tmpfs tmpfs /tmp
# fwupd finds the EFI system partition only through UDisks, which needs udev and D-Bus.
/lib/systemd/systemd-udevd --daemon
udevadm trigger --action=add
udevadm settle
mkdir /run/dbus
dbus-daemon --system --fork
/usr/libexec/udisks2/udisksd &
until dbus-send --system --print-reply --dest=org.freedesktop.UDisks2 /org/freedesktop/UDisks2 \
  org.freedesktop.DBus.Peer.Ping > /dev/null 2>&1; do sleep 0.1; done
mkdir -p {ESP}
mount -t vfat /dev/sd?1 {ESP}

section() {{ echo "== $1"; }}
# What fwupd says, without the progress that it draws on a terminal, unless it fails.
fwupd() {{
  status=0
  fwupdtool "$@" > /tmp/fwupd.output 2> /tmp/fwupd.errors || status=$?
  cat /tmp/fwupd.output
  [ $status = 0 ] || cat /tmp/fwupd.errors
  return $status
}}
section esrt
grep -r . /sys/firmware/efi/esrt/entries
section supported
od -An -tx8 -j4 /sys/firmware/efi/efivars/OsIndicationsSupported-*
if [ -e /scheduled ]; then
  section get-devices
  fwupd get-devices
  section get-history
  fwupd get-history
  section capsules
  ls {ESP}/{capsules.FOLDER}
  exit
fi

# fwupd's shipped configuration, but for a local cabinet that nobody signed.
fwupd modify-config fwupd OnlyTrusted false > /dev/null
section get-devices
fwupd get-devices
section build-cabinet
fwupd build-cabinet /retimer.cab /firmware.bin /retimer.metainfo.xml
section install
fwupd install --no-reboot-check /retimer.cab
section capsules
ls {ESP}/{capsules.FOLDER}
section request
od -An -tx8 -j4 /sys/firmware/efi/efivars/OsIndications-*
section get-history
fwupd get-history
touch /scheduled
# The reset that follows comes without warning: both disks must hold what was written.
sync
"""


def sections(output: str) -> dict[str, str]:
    return dict(re.findall(r"^== (\S+)\n(.*?)(?=^== |\Z)", output, re.MULTILINE | re.DOTALL))


def number(text: str) -> int:
    """A variable's value as the script prints it: daemons share the console and may write their own
    lines before or after it."""
    return int(re.search(r"^ ([0-9a-f]{16})$", text, re.MULTILINE)[1], 16)


def retimer(tree: str) -> str:
    """The retimer's part of what fwupd prints as a tree, with its update, if it has one."""
    parts = re.split(r"^[│ ]*[├└]─(?=[^─]+:$)", tree, flags=re.MULTILINE)
    found = [index for index, part in enumerate(parts) if str(capsules.RETIMER) in part]
    assert len(found) == 1, tree
    after = parts[found[0] + 1 : found[0] + 2]
    return parts[found[0]] + "".join(part for part in after if part.startswith("(null) Update:"))


def expect(text: str, *lines: str) -> None:
    """Each line is a field as fwupd prints it, the spaces between its name and value aside."""
    for line in lines:
        name, value = line.split(": ", 1)
        pattern = rf"^[│ ]*{re.escape(name)}:\s+{re.escape(value)}$"
        assert re.search(pattern, text, re.MULTILINE), f"'{line}' is missing from\n{text}"


def esrt(text: str) -> dict[str, str]:
    entry = re.search(rf"(entry\d+)/fw_class:{capsules.RETIMER}", text)[1]
    return dict(re.findall(rf"{entry}/(\w+):(\S+)", text))


def check_before(guest: dict[str, str]) -> None:
    supported = number(guest["supported"])
    assert supported & capsules.FILE_DELIVERY and supported & capsules.RESULT_VARIABLES, supported
    assert esrt(guest["esrt"])["fw_version"] == str(OLD_VERSION)
    device = retimer(guest["get-devices"])
    expect(device, f"Current version: {OLD_VERSION}", "Minimum Version: 200")
    expect(device, "Summary: UEFI System Resource Table device (Updated via capsule-on-disk)")
    for flag in ("Updatable", "Needs a reboot after installation"):
        assert f"• {flag}\n" in device, f"'{flag}' is missing from\n{device}"
    # The name is the operating system's own, not one that this system would give.
    assert guest["capsules"].split() == [f"fwupd-{capsules.RETIMER}.cap"], guest["capsules"]
    assert number(guest["request"]) == capsules.FILE_DELIVERY
    history = retimer(guest["get-history"])
    expect(history, f"Previous version: {OLD_VERSION}", "Update State: Needs reboot")
    expect(history, f"New version: {NEW_VERSION}")


def check_after(guest: dict[str, str]) -> None:
    entry = esrt(guest["esrt"])
    assert entry["fw_version"] == entry["last_attempt_version"] == str(NEW_VERSION), entry
    assert entry["last_attempt_status"] == "0", entry
    expect(retimer(guest["get-devices"]), f"Current version: {NEW_VERSION}")
    history = retimer(guest["get-history"])
    expect(history, f"Previous version: {OLD_VERSION}", "Update State: Success")
    expect(history, f"New version: {NEW_VERSION}")
    assert guest["capsules"].split() == []


guest_files = {
    "firmware.bin": capsules.retimer_capsule(NEW_VERSION),
    "retimer.metainfo.xml": METAINFO.encode(),
}
files = {
    "vmlinuz": sign(linux.kernel()),
    "initrd.img": linux.initramfs(SCRIPT, guest_files, in_root=True),
}
root = linux.root_disk(build_folder().parent / "fwupd/root.img")

with Board("LinuxLoader", secure_boot=True, files=files, arguments=root) as board:
    # The loader's first boot is for setup, which this test leaves alone.
    board.wait_for("The logo is up")
    board.reset()
    before = linux.wait_for_script(board)
    print(before)
    check_before(sections(before))

    while board.qmp.take_event("RESET"):
        pass  # The firmware may have reset the board before, too.
    board.reset()
    # The firmware applies the capsule and then resets the board itself, before Linux starts again.
    # A board that hangs on the way is reported here, not after Linux's long timeout.
    board.wait_until(lambda: board.qmp.take_event("RESET"), "the reset after the capsule")
    resets = [data for _, name, data in board.qmp.history if name == "RESET"]
    assert resets[-1]["guest"], resets
    after = linux.wait_for_script(board, boot=2)
    print(after)
    check_after(sections(after))
