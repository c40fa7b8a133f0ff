"""Makes the board's firmware: the emulator's stock firmware with our files in its main volume."""

import lzma
import struct
import uuid
from pathlib import Path

from . import volume
from .manifest import Entry, Role
from .volume import File, FileType, Section, SectionType, Volume

HOST_FIRMWARE = Path("/usr/share/OVMF/OVMF_CODE_4M.secboot.fd")
COMPRESSED_FILE = uuid.UUID("9e21fd93-9c72-4c15-8c4b-e77f1db2d792")
MAIN_VOLUME = uuid.UUID("7cb8bdc9-f8eb-4f34-aaea-3ee4af6516a1")

# The two stages of the board's start: see board/services/board_protocols.h.
BOARD_SERVICES = uuid.UUID("6f1d3c52-8b47-4e0a-a9d6-52c7e1b40f83")
BOARD_READY = uuid.UUID("c84a7e19-30d5-4b6c-8f21-d9e05a6b73c4")
FIRST_DRIVERS = ("BoardServicesDxe", "BoardServicesSmm")
LAST_DRIVER = "BoardReadyDxe"
# Where the first of them finds the plain volume: see board/services/board_protocols.h.
PLAIN_VOLUME_FILE = uuid.UUID("a3f28c61-5d0e-4b97-8e14-c27b9d6f0a35")
PLAIN_VOLUME = uuid.UUID("5b0e7d42-9c13-4a8f-b6e1-3d2f80a4c917")
PLAIN_VOLUME_PAD = uuid.UUID("e81c4a96-27d5-4f0b-a3c8-61b9f5d2e074")
# The host's firmware lies just below 4 GB.
FLASH_END = 1 << 32
# The host looks for its first volume at each 4 KB below its start code, and must not find ours.
PLAIN_VOLUME_OFFSET = 0x800

# Dropped for room and for a faster start: the search for a TPM alone takes seconds. The iSCSI and
# TLS configuration drivers stay although there is no network, because their form sets are good
# input for the browser.
UNUSED_HOST_FILES = """
    Shell tftpDynamicCommand httpDynamicCommand LinuxInitrdDynamicShellCommand
    SnpDxe VlanConfigDxe MnpDxe ArpDxe Dhcp4Dxe Ip4Dxe Udp4Dxe Mtftp4Dxe Dhcp6Dxe Ip6Dxe Udp6Dxe
    Mtftp6Dxe TcpDxe UefiPxeBcDxe TlsDxe DnsDxe HttpDxe HttpUtilitiesDxe HttpBootDxe VirtioNetDxe
    VirtioFsDxe VirtioGpuDxe VirtioRngDxe UdfDxe TcgDxe Tcg2Dxe Tcg2PlatformDxe Tcg2ConfigDxe
    TpmMmioSevDecryptPei Tcg2ConfigPei TcgPei Tcg2Pei Tcg2PlatformPei
""".split()

# Files of the host firmware that give way once all of the named drivers are on the board.
REPLACED_HOST_FILES = [
    ({"SetupNavigatorDxe", "SetupCanvasDxe"}, ["SetupBrowser", "DisplayEngine"]),
    ({"BootManagerDxe", "LogoPolicyDxe"}, ["LogoDxe"]),
]

# Images that stay uncompressed, in a volume of their own outside the compressed one. The host
# decompresses about 6 KB of code a millisecond, counted; reading an image from flash instead costs
# next to nothing. These two are a third of every image and more than half of what decompressing
# ours costs. The room is there: they take 1.1 MB more, and 0.9 MB of the 3.3 MB stay free.
PLAIN_IMAGES = {"SetupNavigatorDxe", "SetupCanvasDxe"}

FILE_TYPES = {
    "DXE": FileType.DRIVER,
    "RUNTIME": FileType.DRIVER,
    "SMM": FileType.SMM,
    "COMBINED": FileType.COMBINED,
    "APPLICATION": FileType.APPLICATION,
}

# The preset that packs the host's own volume as tightly as the host firmware came: its
# decompression is a good part of every boot, and at the fastest preset the volume is 40% larger and
# the bare host firmware takes a tenth longer to start, counted.
COMPRESSION_PRESET = 6
LZMA_LENGTH_OFFSET = 5
GUID_DEFINED_HEADER_SIZE = 20


def _dispatch_rank(entry: Entry) -> int:
    """Drivers that become ready together start in the order of their files."""
    if entry.name in FIRST_DRIVERS:
        return 0
    if entry.name == LAST_DRIVER:
        return 3
    return {Role.BOARD: 1, Role.TEST: 2, Role.PRODUCT: 4}[entry.role]


def _dependencies(entry: Entry) -> list[uuid.UUID]:
    if entry.name == FIRST_DRIVERS[0]:
        return entry.depends
    return [*entry.depends, BOARD_READY if entry.role == Role.PRODUCT else BOARD_SERVICES]


def _file_of(entry: Entry) -> File:
    name = volume.name_section(entry.name)
    if entry.type == "RAW":
        paths = [entry.file, *entry.further_sections]
        sections = [*(Section(SectionType.RAW, path.read_bytes()) for path in paths), name]
        return File(entry.guid, FileType.FREEFORM, volume.write_sections(sections))

    depends = _dependencies(entry)
    sections = []
    if entry.type in ("DXE", "RUNTIME", "COMBINED"):
        sections.append(Section(SectionType.DXE_DEPEX, volume.dependency_expression(depends)))
    if entry.type in ("SMM", "COMBINED"):
        expression = volume.dependency_expression(depends + entry.smm_depends)
        sections.append(Section(SectionType.SMM_DEPEX, expression))
    sections += [Section(SectionType.PE32, entry.file.read_bytes()), name]
    return File(entry.guid, FILE_TYPES[entry.type], volume.write_sections(sections))


def _host_files_to_drop(entries: list[Entry]) -> set[str]:
    names = set(UNUSED_HOST_FILES)
    drivers = {entry.driver for entry in entries}
    for replacements, replaced in REPLACED_HOST_FILES:
        if replacements <= drivers:
            names.update(replaced)
    return names


def _compress(data: bytes, preset: int) -> bytes:
    packed = bytearray(lzma.compress(data, lzma.FORMAT_ALONE, preset=preset))
    # The firmware's decompressor needs the length, which the encoder leaves unknown.
    struct.pack_into("<Q", packed, LZMA_LENGTH_OFFSET, len(data))
    return bytes(packed)


def _blanked(file: File) -> File:
    return File(file.guid, FileType.PAD, volume.ERASED * len(file.body))


def _change_volumes(content: bytes, dropped: set[str], added: list[File]) -> bytes:
    sections = volume.read_sections(content)
    for section in sections:
        if section.type != SectionType.VOLUME_IMAGE:
            continue
        inner = Volume(section.body)
        if MAIN_VOLUME.bytes_le in section.body[:128]:
            inner.files = [file for file in inner.files if file.name not in dropped] + added
        else:
            # PEI modules run where they lie, so none may move.
            inner.files = [_blanked(file) if file.name in dropped else file for file in inner.files]
        section.body = inner.to_bytes()
    return volume.write_sections(sections)


def _with_plain_volume(outer: Volume, plain: list[File]) -> bytes:
    """The outer volume with the plain volume near its end, where its address does not depend on
    what the compressed file before it holds."""
    content = volume.new_volume(plain)
    # An empty leading section keeps the file's start on its alignment.
    sections = [Section(SectionType.RAW, b""), Section(SectionType.RAW, content)]
    file = File(PLAIN_VOLUME, FileType.FREEFORM, volume.write_sections(sections))
    gap = outer.size - PLAIN_VOLUME_OFFSET - len(file.to_bytes()) - outer.used
    if gap < 0 or 0 < gap < volume.FILE_HEADER_SIZE:
        raise volume.VolumeFull(f"the plain volume lacks {volume.FILE_HEADER_SIZE - gap} bytes")
    if gap:
        filler = volume.ERASED * (gap - volume.FILE_HEADER_SIZE)
        outer.files.append(File(PLAIN_VOLUME_PAD, FileType.PAD, filler))
    outer.files.append(file)
    return outer.to_bytes()


def _compressed(outer: Volume) -> tuple[File, Section]:
    """The file that holds the volumes of DXE and SMM, and its one section."""
    container = next(file for file in outer.files if file.guid == COMPRESSED_FILE)
    (section,) = volume.read_sections(container.body)
    return container, section


def _decompressed(section: Section) -> bytes:
    return lzma.decompress(section.body[GUID_DEFINED_HEADER_SIZE:], lzma.FORMAT_ALONE)


def inner_volumes(firmware: bytes) -> list[Volume]:
    """The volumes of drivers in a firmware that `pack` made, or in the host's: those of the
    compressed file, and the plain one."""
    outer = Volume(firmware)
    _, section = _compressed(outer)
    sections = volume.read_sections(_decompressed(section))
    found = [Volume(inner.body) for inner in sections if inner.type == SectionType.VOLUME_IMAGE]
    for file in outer.files:
        if file.guid == PLAIN_VOLUME:
            found.append(Volume(volume.read_sections(file.body)[-1].body))
    return found


def pack(entries: list[Entry], without_host_files: frozenset[str] = frozenset()) -> bytes:
    host = HOST_FIRMWARE.read_bytes()
    outer = Volume(host)
    container, section = _compressed(outer)
    header = section.body[:GUID_DEFINED_HEADER_SIZE]

    ordered = sorted(entries, key=_dispatch_rank)
    plain = [_file_of(entry) for entry in ordered if entry.driver in PLAIN_IMAGES]
    added = [_file_of(entry) for entry in ordered if entry.driver not in PLAIN_IMAGES]
    if plain:
        # The outer volume starts the host's firmware.
        size = len(volume.new_volume(plain))
        address = FLASH_END - len(host) + outer.size - PLAIN_VOLUME_OFFSET - size
        place = struct.pack("<QQ", address, size)
        sections = volume.write_sections([Section(SectionType.RAW, place)])
        added.append(File(PLAIN_VOLUME_FILE, FileType.FREEFORM, sections))
    content = _change_volumes(
        _decompressed(section),
        _host_files_to_drop(entries) | without_host_files,
        added,
    )
    section.body = header + _compress(content, COMPRESSION_PRESET)
    container.body = volume.write_sections([section])
    packed = _with_plain_volume(outer, plain) if plain else outer.to_bytes()
    return packed + host[outer.size :]
