"""Writes packed bytes and their ids as C++."""

from dataclasses import dataclass
from pathlib import Path

BYTES_PER_LINE = 1024
ESCAPES = [f"\\{byte:o}" for byte in range(256)]


@dataclass
class Ids:
    namespace: str
    type: str
    values: dict[str, int]


def header_text(namespace: str, name: str, ids: Ids | None) -> str:
    lines = ["#pragma once", "#include <cstdint>", "#include <span>"]
    if ids:
        lines.append('#include "platform/uefi/hii.h"')
    lines += [f"namespace {namespace} {{", f"extern const std::span<const uint8_t> {name};"]
    if ids:
        lines.append(f"namespace {ids.namespace} {{")
        lines += [f"inline constexpr {ids.type} {n} = {value};" for n, value in ids.values.items()]
        lines.append("}")
    return "\n".join([*lines, "}", ""])


def source_text(header: Path, namespace: str, name: str, data: bytes) -> str:
    # A string literal compiles many times faster than a list of numbers.
    rows = [data[at : at + BYTES_PER_LINE] for at in range(0, len(data), BYTES_PER_LINE)] or [b""]
    literal = "\n".join('"' + "".join(ESCAPES[byte] for byte in row) + '"' for row in rows)
    return (
        f'#include "{header.name}"\n'
        '#pragma clang diagnostic ignored "-Woverlength-strings"\n'
        f"namespace {namespace} {{\n"
        f"alignas(8) static const uint8_t Content[] =\n{literal};\n"
        f"constinit const std::span<const uint8_t> {name}{{Content, {len(data)}}};\n"
        "}\n"
    )


def write(header: Path, symbol: str, data: bytes, ids: Ids | None, inputs: list[Path]) -> None:
    namespace, name = symbol.rsplit("::", 1)
    source = header.with_suffix(".cpp")
    header.parent.mkdir(parents=True, exist_ok=True)

    # An untouched header spares its users a rebuild when only a text or a picture has changed.
    text = header_text(namespace, name, ids)
    if not header.exists() or header.read_text() != text:
        header.write_text(text)
    source.write_text(source_text(header, namespace, name, data))

    paths = " ".join(str(path).replace(" ", "\\ ") for path in inputs)
    target = str(source).replace(" ", "\\ ")
    header.with_suffix(".d").write_text(f"{target}: {paths}\n")
