"""The variable store of a new board."""

import struct
import uuid

from .volume import ERASED

STORE_HEADER_SIZE = 28
# Start mark, state, attributes, the fields for authentication, sizes of name and data, GUID.
VARIABLE_HEADER = struct.Struct("<HBxI28xII16s")
START_MARK = 0x55AA
STATE_OFFSET = 2
ADDED = 0x3F
DELETED = 0x3C
ATTRIBUTES = 0x03  # Non-volatile, with boot-services access.
ALIGNMENT = 4

MEMORY_PLAN_NAME = "MemoryTypeInformation"
MEMORY_PLAN_GUID = uuid.UUID("4c19049f-4137-4dd3-9c10-8b97a83ffdfa")
# The pages that the host sets aside for each EFI_MEMORY_TYPE. If a boot needs more, the host notes
# that and resets. These are its own numbers, but for the reserved memory that flash tools need.
MEMORY_PLAN = [
    (10, 128),  # ACPI NVS
    (9, 18),  # ACPI tables
    (0, 256),  # Reserved
    (5, 256),  # Runtime code
    (6, 256),  # Runtime data
    (16, 0),  # The end of the list
]


def with_memory_plan(original: bytes) -> bytes:
    """Saves a new board from booting twice. A plan that the store already has is deleted."""
    name = (MEMORY_PLAN_NAME + "\0").encode("utf-16le")
    store = bytearray(original)
    (volume_header_size,) = struct.unpack_from("<H", store, 48)
    at = volume_header_size + STORE_HEADER_SIZE
    while store[at : at + 1] != ERASED:
        *_, name_size, data_size, _ = VARIABLE_HEADER.unpack_from(store, at)
        if store.startswith(name, at + VARIABLE_HEADER.size):
            store[at + STATE_OFFSET] = DELETED
        at += VARIABLE_HEADER.size + name_size + data_size
        at += -at % ALIGNMENT

    data = b"".join(struct.pack("<II", *entry) for entry in MEMORY_PLAN)
    header = VARIABLE_HEADER.pack(
        START_MARK, ADDED, ATTRIBUTES, len(name), len(data), MEMORY_PLAN_GUID.bytes_le
    )
    variable = header + name + data
    store[at : at + len(variable)] = variable
    return bytes(store)
