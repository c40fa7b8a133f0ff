"""The board as its user starts it: a folder as the disk, and a state that outlives the run."""

import socket
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from board import firmware
from board.qmp import Qmp
from harness import manifest
from harness.board import BOOT_FILE, FAILED, PASSED, TIMEOUT

RUN_BOARD = Path(__file__).resolve().parents[3] / "tools/run_board.py"


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.folder = Path(self.enterContext(tempfile.TemporaryDirectory(prefix="qyx-")))
        (self.folder / "firmware.fd").write_bytes(firmware.pack(manifest().select()))

    def run_board(self, *options: str) -> str:
        """Runs until the application has ended, and gives the log."""
        ours, theirs = socket.socketpair()
        command = [sys.executable, RUN_BOARD, "--firmware", "firmware.fd", "--headless", *options]
        command += ["--state", "state", "--", "-chardev", f"socket,id=qmp,fd={theirs.fileno()}"]
        command += ["-mon", "qmp,mode=control"]
        with theirs:
            process = subprocess.Popen(command, cwd=self.folder, pass_fds=[theirs.fileno()])
        self.addCleanup(process.terminate)
        qmp = Qmp(ours)
        self.addCleanup(qmp.close)

        log = ""
        deadline = time.monotonic() + TIMEOUT
        while PASSED not in log and FAILED not in log and time.monotonic() < deadline:
            time.sleep(0.1)
            log = (self.folder / "state/board.log").read_text()
        qmp.execute("quit")
        self.assertEqual(process.wait(), 0)
        self.assertIn(PASSED, log)
        return log

    def test_disk_variables_and_flash_outlive_a_run(self):
        boot_file = self.folder / "esp" / BOOT_FILE
        boot_file.parent.mkdir(parents=True)
        boot_file.write_bytes(manifest()["PersistenceTest"].file.read_bytes())
        self.assertIn("Boot 1 finds the flash erased", self.run_board("--esp", "esp"))
        self.assertIn("Boot 2 finds the mark of boot 1", self.run_board())


if __name__ == "__main__":
    unittest.main()
