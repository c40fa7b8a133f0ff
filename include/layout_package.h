// The layout package: an HII package that gives the setup screens their panels, style sheets and
// hot keys, and gives form sets imported questions and extra conditions. It is a stream of opcodes.
#pragma once

#include "platform/uefi/base.h"
#include "platform/uefi/hii.h"

namespace qyx {

inline constexpr uint8_t LayoutPackageType = 0xE0;

// The opcodes follow, `length - headerLength` bytes of them.
struct LayoutPackageHeader {
  uint32_t reserved1;
  uint32_t length : 24;  // with `type`, an EFI_HII_PACKAGE_HEADER
  uint32_t type : 8;
  uint32_t headerLength;
  uint32_t reserved2;
} PACKED;
static_assert(sizeof(LayoutPackageHeader) == 16);

// Installed by the provider of the package.
struct LayoutPackageProtocol {
  static constexpr EFI_GUID Guid = "27f4ffbe-6c7f-4814-b27d-a165b36e3d9c"_guid;

  uint8_t reserved[16];
  EFI_HII_HANDLE packageListHandle;
  EFI_HII_HANDLE resourceHandle;       // owns the strings and images that the opcodes name
  const LayoutPackageHeader* package;  // null when no layout is published

  // The provider starts these at null. The first image to parse the package fills them in.
  LIST_ENTRY* layouts;      // of LayoutRecord
  LIST_ENTRY* vfrSections;  // of LayoutVfrRecord
};
static_assert(sizeof(LayoutPackageProtocol) == 0x38);

enum class LayoutValueType : uint32_t {
  None = 0,
  Boolean = 1,
  Uint32 = 2,  // also a colour, 0xAARRGGBB
  Pixels = 3,  // a negative length counts from the far edge of the parent
  Percentage = 4,
  Uint8 = 5,
  Uint16 = 6,
  Uint64 = 7,
  Length = 10,  // as Pixels
  String = 11,  // the value text is UCS-2
  Guid = 12,    // the value text is a GUID in registry format
  StringId = 13,
  ImageId = 14,
  Buffer = 15,  // the value text is `buffer.length` bytes
  Date = 16,
  Time = 17,
  Keywords = 18,  // the value text is `u32` bytes of NUL-separated keywords
  ColorPair = 19,
};

struct LayoutTypedValue {
  LayoutValueType type;
  union {
    uint8_t bytes[16];
    BOOLEAN boolean;
    uint8_t u8;
    uint16_t u16;
    uint32_t u32;
    int32_t i32;
    uint64_t u64;
    struct PACKED {
      uint16_t year;
      uint8_t month;
      uint8_t day;
    } date;
    struct {
      uint8_t hour;
      uint8_t minute;
      uint8_t second;
    } time;
    struct PACKED {
      uint32_t argb;
      uint8_t textAttribute;
    } colorPair;

    // A package holds no pointers and no binary GUID: resolving a value puts them here.
    struct PACKED {
      uint16_t length;
      const uint8_t* data;
    } buffer;
    const char16_t* string;
    const char* keywords;
    EFI_GUID guid;
  } PACKED data;
} PACKED;
static_assert(sizeof(LayoutTypedValue) == 20);

// What a property's value is resolved to. Kinds 5, 6, 13 and 17 are handed out as they are.
enum class LayoutPropertyKind : uint32_t {
  Invalid = 0,
  Text = 1,
  Boolean = 2,
  Color = 3,
  Position = 4,  // relative to the parent rectangle
  Raw = 5,
  Guid = 7,
  HiiValue = 8,
  Number = 9,
  AlternateText = 10,
  Keywords = 11,
  AlternateKeywords = 12,
  Dimension = 14,
  AlternateDimension = 15,
  String = 16,
  HiiResource = 18,  // a string or image of the provider
  Last = HiiResource,
};

// What a style applies to. Explicit styles may carry any other number.
struct SelectorType {
  static constexpr uint32_t Layout = 0;  // in a lookup: any
  static constexpr uint32_t Panel = 1;

  // An inline style belongs to the record that encloses it, and wins over every selector style.
  static constexpr uint32_t Inline = 0x80;
  static constexpr uint32_t Statement = Inline;
  static constexpr uint32_t Form = Inline | 0x02;
  static constexpr uint32_t FormSet = Inline | 0x03;
  static constexpr uint32_t HotKey = Inline | 0x12;
};

enum class PseudoClass : uint32_t {
  None = 0,
  Selectable = 1,
  GrayOut = 2,
  Highlight = 3,
  Link = 4,
  Visited = 5,
  Hover = 6,
  Focus = 7,
  Active = 8,
  Enabled = 9,
  Disabled = 10,
  Not = 11,
  Help = 12,
};

enum class LayoutOp : uint8_t {
  LayoutBegin = 0x01,
  LayoutEnd = 0x02,
  PanelBegin = 0x03,
  PanelEnd = 0x04,
  StyleBegin = 0x05,
  StyleEnd = 0x06,
  Property = 0x07,
  DerivedLayout = 0x08,
  DerivedPanel = 0x09,
  VfrBegin = 0x81,
  VfrEnd = 0x82,
  FormSetBegin = 0x83,
  FormSetEnd = 0x84,
  FormBegin = 0x85,
  FormEnd = 0x86,
  HotKeyBegin = 0x87,
  HotKeyEnd = 0x88,
  Import = 0x89,
  StatementBegin = 0x8B,
  StatementEnd = 0x8C,
  StatementExpression = 0x8D,  // IFR follows the header: a condition opcode and its expression
  FormSetImport = 0x8F,
};

struct LayoutOpHeader {
  LayoutOp op;
  uint8_t length;  // of the whole opcode; 0 ends the stream
};

struct LayoutBeginOp {
  LayoutOpHeader header;
  uint16_t layoutId;
  EFI_GUID guids[3];  // whom the layout serves
} PACKED;
static_assert(sizeof(LayoutBeginOp) == 52);

struct LayoutPanelBeginOp {
  LayoutOpHeader header;
  uint16_t panelId;
  uint32_t secondKey;
  EFI_GUID firstGuid;
  EFI_GUID secondGuid;
  uint16_t tag;
} PACKED;
static_assert(sizeof(LayoutPanelBeginOp) == 42);

// Text offsets count from the start of the opcode.
struct LayoutStyleBeginOp {
  LayoutOpHeader header;
  uint32_t selectorType;
  uint8_t nameOffset;
  uint8_t pseudoClassOffset;
} PACKED;
static_assert(sizeof(LayoutStyleBeginOp) == 8);

struct LayoutPropertyOp {
  LayoutOpHeader header;
  LayoutPropertyKind kind;
  uint8_t nameOffset;
  uint8_t valueTextOffset;
  LayoutTypedValue value;
} PACKED;
static_assert(sizeof(LayoutPropertyOp) == 28);

struct LayoutDerivedLayoutOp {
  LayoutOpHeader header;
  uint16_t layoutId;
  uint16_t baseLayoutId;
} PACKED;

struct LayoutDerivedPanelOp {
  LayoutOpHeader header;
  uint16_t panelId;
  uint16_t baseLayoutId;
  uint16_t basePanelId;
} PACKED;

struct LayoutVfrBeginOp {
  LayoutOpHeader header;
  uint16_t vfrId;
} PACKED;

struct LayoutFormSetBeginOp {
  LayoutOpHeader header;
  EFI_GUID guid;
  uint8_t reserved[48];
  uint32_t layoutId;  // 0: none
} PACKED;
static_assert(offsetof(LayoutFormSetBeginOp, layoutId) == 66);

struct LayoutFormBeginOp {
  LayoutOpHeader header;
  uint16_t formId;
} PACKED;

struct LayoutHotKeyBeginOp {
  LayoutOpHeader header;
  uint16_t hotKeyId;
  uint16_t promptId;
  uint16_t imageId;
  uint16_t helpId;
  uint16_t reserved;
  uint16_t groupId;  // the low byte counts
  uint16_t action;   // HotKeyAction
  uint16_t defaultId;
  uint16_t targetFormId;
  EFI_GUID targetFormSetGuid;
  uint16_t targetQuestionId;
  LayoutTypedValue targetValue;
} PACKED;
static_assert(sizeof(LayoutHotKeyBeginOp) == 58);

struct LayoutImportOp {
  // Without it `sourceQuestionId` is the statement's ordinal in its form.
  static constexpr uint16_t ByQuestionId = 0x01;

  LayoutOpHeader header;
  uint16_t flags;
  EFI_GUID sourceFormSetGuid;
  uint16_t sourceFormId;
  uint16_t sourceQuestionId;
  uint16_t targetQuestionId;
} PACKED;
static_assert(sizeof(LayoutImportOp) == 26);

struct LayoutStatementBeginOp {
  // Without it `statementId` is the statement's ordinal in its form.
  static constexpr uint8_t ByQuestionId = 0x01;

  LayoutOpHeader header;
  uint8_t flags;
  uint8_t reserved;
  uint16_t tags[2];
  uint16_t statementId;
} PACKED;
static_assert(sizeof(LayoutStatementBeginOp) == 10);

struct LayoutFormSetImportOp {
  LayoutOpHeader header;
  EFI_GUID sourceFormSetGuid;
  uint16_t sourceFormId;
  uint16_t sourceQuestionId;
  uint16_t targetQuestionId;
  uint16_t layoutQuestionId;  // the id by which the layout's expressions name the import
} PACKED;
static_assert(sizeof(LayoutFormSetImportOp) == 26);

}  // namespace qyx
