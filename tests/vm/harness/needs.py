"""A board test boots and reads only what its own target builds.

A filtered run builds nothing but the targets of the tests it runs, so a file of the build that the
test's target does not make is missing on a clean build and, worse, may be left over from an older
one on a warm build. Both are refused here, at once, with the target that the test must name. What
the target builds comes from the build's own graph, the same one that made the target.
"""

import functools
import os
import re
import subprocess
import sys
import threading
from pathlib import Path

from . import board

# A file in the graph that `ninja -t graph` draws; its build steps have a shape.
_NODE = re.compile(r'"0x[0-9a-f]+" \[label="([^"]*)"\]')

# CTest gives the test's name, which is also its target's. A script run by hand, and a benchmark
# (which comes after the whole build), have none and are not checked.
TEST_TARGET = "QYX_TEST_TARGET"


class UndeclaredNeed(Exception):
    pass


def built(path: Path, what: str | None = None) -> Path:
    """The path, unless the build makes that file but not for the running test."""
    test = os.environ.get(TEST_TARGET)
    if not test:
        return path
    absolute = _absolute(str(path))
    name = _ninja_names().get(absolute)
    if name is None or absolute in _made_for(test):
        return path
    makers = _targets_that_make(name)
    if len(makers) == 1:
        makers = makers[0]
    else:
        makers = "with one of " + (", ".join(makers) or "the targets that build it")
    raise UndeclaredNeed(
        f"{test} uses {what or 'the file'} ({name}), which its target does not build, so it may "
        f"be missing or stale: add NEEDS {makers} to qyx_vm_test({test} ...)"
    )


def is_built_for_test(path: Path) -> bool:
    """Whether the running test may read the file: a leftover of another target's may be stale."""
    try:
        built(path)
    except UndeclaredNeed:
        return False
    return True


def check_every_open() -> None:
    """Checks each file of the build that the test opens, as `built` checks those it names.

    A script that reads a built file with `open` or `Path.read_bytes` would otherwise pass on a
    warm build whatever its target builds. Python reports every open to an audit hook, which cannot
    be taken back; a script run by hand installs none.
    """
    if not os.environ.get(TEST_TARGET):
        return
    inside = _folder() + os.sep
    # Each thread's own, so that a check in one does not let another's opens through.
    checking = threading.local()

    def hook(event: str, arguments: tuple) -> None:
        if event != "open" or getattr(checking, "now", False) or isinstance(arguments[0], int):
            return
        try:
            path = os.path.abspath(os.fsdecode(arguments[0]))
        except TypeError:
            return
        if path.startswith(inside):
            # What the check itself reads (the build's list of targets) is not checked again.
            checking.now = True
            try:
                built(Path(path))
            finally:
                checking.now = False

    sys.addaudithook(hook)


def _absolute(name: str) -> str:
    """The build names a file inside its folder relative to it, and any other absolute."""
    return os.path.normpath(os.path.join(_folder(), name))


@functools.cache
def _folder() -> str:
    return str(board.build_folder())


def _ninja(*arguments: str) -> list[str]:
    command = ["ninja", "-C", _folder(), "-t", *arguments]
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout.splitlines()


@functools.cache
def _ninja_names() -> dict[str, str]:
    """Every file that the build makes, by its absolute path, with the build's name for it."""
    names = (line.rpartition(": ")[0] for line in _ninja("targets", "all"))
    return {_absolute(name): name for name in names}


@functools.cache
def _made_for(target: str) -> frozenset[str]:
    """All that the target depends on. Not `ninja -t inputs`, which leaves out the inputs of the
    build's aliases, and so the images and files that a test is given by name."""
    names = (match[1] for line in _ninja("graph", target) if (match := _NODE.fullmatch(line)))
    return frozenset(map(_absolute, names))


def _targets_that_make(name: str) -> list[str]:
    """The nearest targets that the file is built for, going up from it through the build."""
    targets = set(Path(_folder(), "target_names.txt").read_text().split())
    seen = level = {name}
    while level:
        users = set(_users(level)) - seen
        found = {Path(user).name for user in users} & targets
        if found:
            return sorted(found)
        seen, level = seen | users, users
    return []


def _users(names: set[str]):
    """What each file is an input of, as `ninja -t query` lists them under "outputs:"."""
    listing = False
    for line in _ninja("query", *sorted(names)):
        if not line.startswith("    "):
            listing = line.strip() == "outputs:"
        elif listing:
            yield line.strip()
