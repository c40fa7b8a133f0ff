#!/usr/bin/env python3
"""Fails when the tool interface's guide lists other vacant places than the command table has.

A platform's engineer reads the guide to find a free command, so a place that the table leaves
vacant and the guide omits, or one that the guide still offers after it got a handler, sends them
wrong. A name's second and third letters are its command number.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parents[3]
TABLE = ROOT / "flashsmi/tool_interface/command_table.h"
GUIDE = ROOT / "docs/flash-tool-interface.md"
ROW = re.compile(r'\{\s*\w+,\s*"(S[0-9A-F]{2}\w+)",\s*(0x[0-9A-Fa-f]+),\s*Vacant\s*\}')
HEADING = "## Places kept for a platform's handlers"


def in_table():
    return {(int(name[1:3], 16), name, int(priority, 16))
            for name, priority in ROW.findall(TABLE.read_text())}


def in_guide():
    text = GUIDE.read_text()
    if HEADING not in text:
        sys.exit(f"{GUIDE.relative_to(ROOT)} has no section \"{HEADING[3:]}\"")
    places = set()
    for line in text.split(HEADING, 1)[1].split("\n## ", 1)[0].splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) != 3 or not cells[0].startswith("0x"):
            continue
        names = re.findall(r"`(\w+)`", cells[1])
        priorities = [int(value, 16) for value in re.findall(r"0x[0-9A-Fa-f]+", cells[2])]
        if len(names) != len(priorities):
            sys.exit(f"the guide's row for {cells[0]} names {len(names)} places and gives "
                     f"{len(priorities)} priorities")
        places |= {(int(cells[0], 16), name, priority)
                   for name, priority in zip(names, priorities)}
    return places


def main():
    table, guide = in_table(), in_guide()
    if not table:
        sys.exit(f"no vacant place found in {TABLE.relative_to(ROOT)}: has its row format changed?")
    faults = [f"0x{number:02X} {name} at 0x{priority:02X} is vacant in the table but not in the guide"
              for number, name, priority in sorted(table - guide)]
    faults += [f"0x{number:02X} {name} at 0x{priority:02X} is offered by the guide but not vacant"
               for number, name, priority in sorted(guide - table)]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
