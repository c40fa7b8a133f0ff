"""A second build of the same sources, in another folder, gives the same shipped images."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness import build_folder, manifest

SOURCE = Path(__file__).resolve().parents[2]


def not_sources(folder: str, names: list[str]) -> list[str]:
    at_root = Path(folder) == SOURCE
    return [name for name in names if at_root and (name == "build" or name.startswith("."))]


def build_images(folder: Path) -> None:
    shutil.copytree(SOURCE, folder, ignore=not_sources)
    shutil.copytree(build_folder().parent / "libcxx", folder / "build/libcxx")
    # The compiler's cache would hand back the first build's objects.
    environment = {**os.environ, "CCACHE_DISABLE": "1"}
    jobs = os.environ.get("QYX_JOBS", str(os.cpu_count()))
    for arguments in (
        ["--preset", "firmware"],
        ["--build", "build/firmware", "--target", "images", "--parallel", jobs],
    ):
        subprocess.run(["cmake", *arguments], cwd=folder, env=environment, check=True)


class Reproducible(unittest.TestCase):
    def test_images_are_byte_identical(self):
        images = [entry.shipped for entry in manifest().entries if entry.shipped]
        self.assertTrue(images)
        with tempfile.TemporaryDirectory(prefix="qyx-") as scratch:
            other = Path(scratch, "elsewhere")
            build_images(other)
            different = [
                image.name
                for image in images
                if image.read_bytes() != (other / "build/images" / image.name).read_bytes()
            ]
        self.assertEqual(different, [])


if __name__ == "__main__":
    unittest.main()
