#!/usr/bin/env python3
"""Fails when a file of the form browser reaches a header of a folder above its own.

A header counts as reached when the file includes it, or includes a header that reaches it: a file
at the top, such as browser.h, is for all folders only as far as it includes nothing from above
them. The order is read from the browser's README, so that the text and the check cannot drift
apart.
"""
import functools
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parents[3]
BROWSER = ROOT / "formbrowser"
# Angle brackets reach the same files, since the root is on the include path.
INCLUDE = re.compile(r'^\s*#\s*include\s+["<]formbrowser/([^">]+)[">]', re.MULTILINE)
# Every include starts at the root; one that the compiler finds beside the file would hide from the
# check above.
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_order():
    """The folders from the top down, from the README's line that starts with "Order:"."""
    for line in (BROWSER / "README.md").read_text().splitlines():
        if line.startswith("Order:"):
            return [name.rstrip("/") for name in re.findall(r"`([a-z_]+/)`", line)]
    sys.exit("formbrowser/README.md has no line that starts with \"Order:\"")


def folder_of(path):
    """None for the files at the top."""
    return path.split("/")[0] if "/" in path else None


@functools.cache
def includes_of(path):
    file = BROWSER / path
    return INCLUDE.findall(file.read_text()) if file.is_file() else []


@functools.cache
def reached(path):
    """Every header that `path` reaches, each with the chain of includes that leads to it."""
    found = {}
    for header in includes_of(path):
        if header not in found:
            found[header] = [header]
        for further, chain in reached(header).items():
            found.setdefault(further, [header] + chain)
    return found


def main():
    order = read_order()
    rank = {name: len(order) - index for index, name in enumerate(order)}
    faults = []
    for file in sorted(BROWSER.rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        source = file.relative_to(BROWSER).as_posix()
        own = folder_of(source)
        if own is None:
            continue
        if own not in rank:
            faults.append(f"formbrowser/{own}/ is not in the order of formbrowser/README.md")
            continue
        for header in QUOTED.findall(file.read_text()):
            if (file.parent / header).is_file():
                faults.append(f"formbrowser/{source} includes \"{header}\" from its own folder: "
                              "write it from the root")
        for header, chain in sorted(reached(source).items()):
            target = folder_of(header)
            if target is None or target == own:
                continue
            if target not in rank:
                faults.append(f"formbrowser/{header}: its folder is not in the order")
            elif rank[target] > rank[own]:
                through = "".join(f" through formbrowser/{step}" for step in chain[:-1])
                faults.append(f"formbrowser/{source} includes formbrowser/{header}{through}, "
                              f"but {target}/ is above {own}/ in formbrowser/README.md")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
