"""The test certificate that comes with the emulator's firmware. Its key is public."""

import subprocess
import tempfile
from pathlib import Path

CERTIFICATE = Path("/usr/share/ovmf/PkKek-1-snakeoil.pem")
KEY = Path("/usr/share/ovmf/PkKek-1-snakeoil.key")
KEY_PASSPHRASE = "snakeoil"
# A variable store with Secure Boot on and the certificate in PK, KEK and db.
ENROLLED_VARIABLES = Path("/usr/share/OVMF/OVMF_VARS_4M.snakeoil.fd")


def sign(image: bytes) -> bytes:
    """The PE image with a signature that a board with `secure_boot=True` accepts."""
    with tempfile.TemporaryDirectory(prefix="qyx-") as scratch:
        key, unsigned, signed = (Path(scratch, name) for name in ("key", "unsigned", "signed"))
        unsigned.write_bytes(image)
        for command in (
            ["openssl", "pkey", "-in", KEY, "-passin", f"pass:{KEY_PASSPHRASE}", "-out", key],
            ["sbsign", "--key", key, "--cert", CERTIFICATE, "--output", signed, unsigned],
        ):
            subprocess.run(command, check=True, capture_output=True)
        return signed.read_bytes()
