"""Reads a .strings file and packs it as one HII string package for each language."""

import json
import re
import struct
from dataclasses import dataclass, field
from pathlib import Path

from . import hii, source

PACKAGE_STRINGS = 0x04
BLOCK_STRING_UCS2 = 0x14
LANGUAGE_NAME_ID = 1


@dataclass
class String:
    name: str
    id: int
    texts: dict[str, str] = field(default_factory=dict)


def unquote(line: source.Line, quoted: str) -> str:
    try:
        text = json.loads(quoted)
    except json.JSONDecodeError as error:
        raise line.error(error.msg) from None
    if not all(0 < ord(character) <= 0xFFFF for character in text):
        raise line.error("only UCS-2 characters can be stored")
    return text


def read(file: Path) -> list[String]:
    table: list[String] = []
    language = None
    for line in source.lines(file):
        match = re.fullmatch(r'(?:([a-z][A-Za-z-]+)\s+)?(".*)', line.text)
        if not match:
            name, number, rest = source.name_and_id(line, table)
            if rest:
                raise line.error("the texts go on lines of their own")
            table.append(String(name, number))
            language = None
            continue
        language = match[1] or language
        if not table or not language:
            raise line.error("a text needs a name and a language")
        texts = table[-1].texts
        if match[1] and language in texts:
            raise line.error(f"a second {language} text")
        if language not in table[0].texts and len(table) > 1:
            raise line.error(f"the first string does not name the language {language}")
        texts[language] = texts.get(language, "") + unquote(line, match[2])
    if not table or table[0].id != LANGUAGE_NAME_ID:
        raise source.SourceError(f"{file}: error: string 1 must be the name of each language")
    return table


def pack_language(table: list[String], language: str) -> bytes:
    blocks = {
        string.id: bytes([BLOCK_STRING_UCS2]) + (string.texts[language] + "\0").encode("utf-16-le")
        for string in table
        if language in string.texts
    }
    fixed = struct.Struct("<II32xH")
    tag = language.encode("ascii") + b"\0"
    header_size = hii.HEADER_SIZE + fixed.size + len(tag)
    header = fixed.pack(header_size, header_size, LANGUAGE_NAME_ID) + tag
    # Every language ends at the same id, or the database could not number a new string.
    return hii.package(PACKAGE_STRINGS, header + hii.blocks(blocks, table[-1].id))


def pack(table: list[String]) -> bytes:
    return b"".join(pack_language(table, language) for language in table[0].texts)
