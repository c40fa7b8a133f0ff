// HII ids and package formats (UEFI 2.8, "Human Interface Infrastructure Overview").
//
// A record that ends in data of variable length declares its fixed part only, so the data starts
// at sizeof(record).
#pragma once

#include "platform/uefi/base.h"

using EFI_HII_HANDLE = struct OpaqueHiiHandle*;
using EFI_STRING = char16_t*;
using EFI_STRING_ID = uint16_t;
using EFI_IMAGE_ID = uint16_t;
using EFI_ANIMATION_ID = uint16_t;
using EFI_QUESTION_ID = uint16_t;
using EFI_FORM_ID = uint16_t;
using EFI_VARSTORE_ID = uint16_t;
using EFI_DEFAULT_ID = uint16_t;
using EFI_HII_FONT_STYLE = uint32_t;

// Packages

struct EFI_HII_PACKAGE_LIST_HEADER {
  EFI_GUID PackageListGuid;
  // Covers the whole list in bytes, this header included, so it bounds a walk over the packages.
  uint32_t PackageLength;
} PACKED;
static_assert(sizeof(EFI_HII_PACKAGE_LIST_HEADER) == 20);

// Length and Type share one little-endian 32-bit word, with Length in the low three bytes. A forms
// package of 0x123 bytes begins 23 01 00 02.
struct EFI_HII_PACKAGE_HEADER {
  // Includes this header, so the next package starts Length bytes after this one. A value below 4
  // cannot be right and would stall or derail a walk.
  uint32_t Length : 24;
  uint32_t Type : 8;
} PACKED;
static_assert(sizeof(EFI_HII_PACKAGE_HEADER) == 4);

// A wildcard for searches by type, such as ListPackageLists, rather than the type of a stored
// package.
inline constexpr uint8_t EFI_HII_PACKAGE_TYPE_ALL = 0x00;
inline constexpr uint8_t EFI_HII_PACKAGE_TYPE_GUID = 0x01;
inline constexpr uint8_t EFI_HII_PACKAGE_FORMS = 0x02;
inline constexpr uint8_t EFI_HII_PACKAGE_STRINGS = 0x04;
inline constexpr uint8_t EFI_HII_PACKAGE_FONTS = 0x05;
inline constexpr uint8_t EFI_HII_PACKAGE_IMAGES = 0x06;
inline constexpr uint8_t EFI_HII_PACKAGE_SIMPLE_FONTS = 0x07;
inline constexpr uint8_t EFI_HII_PACKAGE_DEVICE_PATH = 0x08;
inline constexpr uint8_t EFI_HII_PACKAGE_KEYBOARD_LAYOUT = 0x09;
inline constexpr uint8_t EFI_HII_PACKAGE_ANIMATIONS = 0x0A;
// Marks the package that closes a list. It consists of the header alone.
inline constexpr uint8_t EFI_HII_PACKAGE_END = 0xDF;
inline constexpr uint8_t EFI_HII_PACKAGE_TYPE_SYSTEM_BEGIN = 0xE0;
inline constexpr uint8_t EFI_HII_PACKAGE_TYPE_SYSTEM_END = 0xFF;

struct EFI_HII_GUID_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER Header;
  EFI_GUID Guid;
} PACKED;
static_assert(sizeof(EFI_HII_GUID_PACKAGE_HDR) == 20);

// Strings

struct EFI_HII_STRING_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER Header;
  // Covers the language tag as well as the fixed part. With the tag "en-US" that is 46 + 6 = 52
  // bytes.
  uint32_t HdrSize;
  // Counted from the start of the package to its first string block.
  uint32_t StringInfoOffset;
  char16_t LanguageWindow[16];
  EFI_STRING_ID LanguageName;
  // Followed by the terminated ASCII language tag.
} PACKED;
static_assert(sizeof(EFI_HII_STRING_PACKAGE_HDR) == 46);

// The first byte of a string block.
inline constexpr uint8_t EFI_HII_SIBT_END = 0x00;
// String blocks do not store their ids. A reader counts from 1 and advances by the number of
// strings in each block, so it has to decode the blocks in order from the start.
inline constexpr uint8_t EFI_HII_SIBT_STRING_SCSU = 0x10;
inline constexpr uint8_t EFI_HII_SIBT_STRING_SCSU_FONT = 0x11;
inline constexpr uint8_t EFI_HII_SIBT_STRINGS_SCSU = 0x12;
inline constexpr uint8_t EFI_HII_SIBT_STRINGS_SCSU_FONT = 0x13;
inline constexpr uint8_t EFI_HII_SIBT_STRING_UCS2 = 0x14;
inline constexpr uint8_t EFI_HII_SIBT_STRING_UCS2_FONT = 0x15;
inline constexpr uint8_t EFI_HII_SIBT_STRINGS_UCS2 = 0x16;
inline constexpr uint8_t EFI_HII_SIBT_STRINGS_UCS2_FONT = 0x17;
// Uses up an id of its own but takes its text from an earlier string.
inline constexpr uint8_t EFI_HII_SIBT_DUPLICATE = 0x20;
// Passes over a run of unused ids. The digit is the size of the count in bytes, so SKIP2 has the
// lower opcode but the wider count.
inline constexpr uint8_t EFI_HII_SIBT_SKIP2 = 0x21;
inline constexpr uint8_t EFI_HII_SIBT_SKIP1 = 0x22;
// Extension blocks carry their own length, 1, 2 or 4 bytes wide as the name says, so a reader can
// step over a kind it does not know.
inline constexpr uint8_t EFI_HII_SIBT_EXT1 = 0x30;
inline constexpr uint8_t EFI_HII_SIBT_EXT2 = 0x31;
inline constexpr uint8_t EFI_HII_SIBT_EXT4 = 0x32;
inline constexpr uint8_t EFI_HII_SIBT_FONT = 0x40;

// Fonts

inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_NORMAL = 0x00000000;
// Styles are bits that combine with OR. NORMAL is 0, so it has to be tested with == and not with
// &.
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_BOLD = 0x00000001;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_ITALIC = 0x00000002;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_EMBOSS = 0x00010000;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_OUTLINE = 0x00020000;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_SHADOW = 0x00040000;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_UNDERLINE = 0x00080000;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_DBL_UNDER = 0x00100000;

// A glyph row has one bit per pixel, so 8 pixels fill one byte and a narrow bitmap takes 19 bytes.
inline constexpr size_t EFI_GLYPH_WIDTH = 8;
inline constexpr size_t EFI_GLYPH_HEIGHT = 19;
inline constexpr uint8_t EFI_GLYPH_NON_SPACING = 0x01;
inline constexpr uint8_t EFI_GLYPH_WIDE = 0x02;

struct EFI_NARROW_GLYPH {
  char16_t UnicodeWeight;
  uint8_t Attributes;
  uint8_t GlyphCol1[EFI_GLYPH_HEIGHT];
} PACKED;
static_assert(sizeof(EFI_NARROW_GLYPH) == 22);

struct EFI_WIDE_GLYPH {
  char16_t UnicodeWeight;
  uint8_t Attributes;
  // Left half of the 16-pixel glyph, top row first. GlyphCol2 holds the right half in the same
  // order.
  uint8_t GlyphCol1[EFI_GLYPH_HEIGHT];
  uint8_t GlyphCol2[EFI_GLYPH_HEIGHT];
  // Brings the record from 41 to 44 bytes. Without it, each later glyph in an array would be read
  // from the wrong place.
  uint8_t Pad[3];
} PACKED;
static_assert(sizeof(EFI_WIDE_GLYPH) == 44);

// The narrow glyphs follow at once and the wide ones come after them. With 10 narrow glyphs the
// wide array starts at 8 + 10 * 22 = byte 228.
struct EFI_HII_SIMPLE_FONT_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER Header;
  uint16_t NumberOfNarrowGlyphs;
  uint16_t NumberOfWideGlyphs;
} PACKED;
static_assert(sizeof(EFI_HII_SIMPLE_FONT_PACKAGE_HDR) == 8);

struct EFI_HII_GLYPH_INFO {
  uint16_t Width;
  uint16_t Height;
  int16_t OffsetX;
  int16_t OffsetY;
  // Distance to the origin of the next glyph, which may differ from Width.
  int16_t AdvanceX;
} PACKED;
static_assert(sizeof(EFI_HII_GLYPH_INFO) == 10);

// Images

struct EFI_HII_IMAGE_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER Header;
  // Both offsets count from the start of the package, and 0 means that the part is absent.
  uint32_t ImageInfoOffset;
  uint32_t PaletteInfoOffset;
} PACKED;
static_assert(sizeof(EFI_HII_IMAGE_PACKAGE_HDR) == 12);

// The first byte of an image block.
inline constexpr uint8_t EFI_HII_IIBT_END = 0x00;
// Images of 1, 4 and 8 bits hold indexes into a palette, while the 24-bit kinds hold colours.
inline constexpr uint8_t EFI_HII_IIBT_IMAGE_1BIT = 0x10;
inline constexpr uint8_t EFI_HII_IIBT_IMAGE_1BIT_TRANS = 0x11;
inline constexpr uint8_t EFI_HII_IIBT_IMAGE_4BIT = 0x12;
inline constexpr uint8_t EFI_HII_IIBT_IMAGE_4BIT_TRANS = 0x13;
inline constexpr uint8_t EFI_HII_IIBT_IMAGE_8BIT = 0x14;
inline constexpr uint8_t EFI_HII_IIBT_IMAGE_8BIT_TRANS = 0x15;
inline constexpr uint8_t EFI_HII_IIBT_IMAGE_24BIT = 0x16;
inline constexpr uint8_t EFI_HII_IIBT_IMAGE_24BIT_TRANS = 0x17;
inline constexpr uint8_t EFI_HII_IIBT_IMAGE_JPEG = 0x18;
inline constexpr uint8_t EFI_HII_IIBT_IMAGE_PNG = 0x19;
inline constexpr uint8_t EFI_HII_IIBT_DUPLICATE = 0x20;
inline constexpr uint8_t EFI_HII_IIBT_SKIP2 = 0x21;
inline constexpr uint8_t EFI_HII_IIBT_SKIP1 = 0x22;
inline constexpr uint8_t EFI_HII_IIBT_EXT1 = 0x30;
inline constexpr uint8_t EFI_HII_IIBT_EXT2 = 0x31;
inline constexpr uint8_t EFI_HII_IIBT_EXT4 = 0x32;

// Three bytes, against four in EFI_GRAPHICS_OUTPUT_BLT_PIXEL, so an image has to be converted
// pixel by pixel and cannot be copied as a block.
struct EFI_HII_RGB_PIXEL {
  uint8_t b;
  uint8_t g;
  uint8_t r;
} PACKED;
static_assert(sizeof(EFI_HII_RGB_PIXEL) == 3);

// The pixel data can reach 65535 * 65535 * 3 bytes, which does not fit in 32 bits, so its size has
// to be computed in 64.
struct EFI_HII_IIBT_IMAGE_24BIT_BLOCK {
  uint8_t BlockType;
  uint16_t Width;
  uint16_t Height;
  // Followed by Width * Height EFI_HII_RGB_PIXEL.
} PACKED;
static_assert(sizeof(EFI_HII_IIBT_IMAGE_24BIT_BLOCK) == 5);

struct EFI_HII_IIBT_JPEG_BLOCK {
  uint8_t BlockType;
  // Counts the file alone, so the next block starts 5 + Size bytes after this one.
  uint32_t Size;
  // Followed by the file.
} PACKED;
static_assert(sizeof(EFI_HII_IIBT_JPEG_BLOCK) == 5);

using EFI_HII_IIBT_PNG_BLOCK = EFI_HII_IIBT_JPEG_BLOCK;
