// The IFR GUID opcodes that the form browser understands.
#pragma once

#include "include/layout_package.h"
#include "platform/uefi/ifr.h"

namespace qyx {

// The extension that form sets of all vendors use for their class and for front-page banners.
inline constexpr EFI_GUID CommonIfrGuid = "0f0b1735-87a0-4193-b266-538c38af48ce"_guid;

enum class CommonIfrType : uint8_t {
  Banner = 1,
  Class = 3,
  SubClass = 4,
};

inline constexpr uint16_t FrontPageSubClass = 2;

struct CommonIfrHeader {
  EFI_IFR_GUID header;
  CommonIfrType type;
} PACKED;

struct CommonIfrBanner {
  CommonIfrHeader header;
  EFI_STRING_ID title;
  uint16_t line;
  uint8_t alignment;  // 0 left, 1 centre, 2 right
} PACKED;
static_assert(sizeof(CommonIfrBanner) == 24);

// For Class and SubClass.
struct CommonIfrClass {
  CommonIfrHeader header;
  uint16_t value;
} PACKED;

// This firmware's own extension.
inline constexpr EFI_GUID VendorIfrGuid = "38237648-09cc-47c4-8b5f-b09f06890df7"_guid;

enum class VendorIfrType : uint8_t {
  StyleProperty = 4,
  QuestionText = 6,
  LinkGroup = 7,  // its scope holds LinkInclude and LinkExclude
  Import = 10,
  QuestionAttributes = 12,
  LinkInclude = 13,
  LinkExclude = 14,
  PcdOperand = 15,  // an expression opcode
};

struct VendorIfrHeader {
  EFI_IFR_GUID header;
  VendorIfrType type;
  uint8_t reserved;
} PACKED;
static_assert(sizeof(VendorIfrHeader) == 20);

// The texts follow. Their offsets count from the start of the opcode.
struct VendorIfrStyleProperty {
  VendorIfrHeader header;
  LayoutPropertyKind kind;
  LayoutTypedValue value;
  uint8_t nameOffset;
  uint8_t valueTextOffset;
} PACKED;
static_assert(sizeof(VendorIfrStyleProperty) == 46);

struct VendorIfrQuestionText {
  VendorIfrHeader header;
  EFI_STRING_ID textTwo;
} PACKED;

struct VendorIfrImport {
  // Without it `sourceQuestionId` is the statement's ordinal in its form.
  static constexpr uint16_t ByQuestionId = 0x01;
  // The source is the statement that the browser has highlighted.
  static constexpr uint16_t CurrentStatement = 0x02;

  VendorIfrHeader header;
  uint16_t flags;
  EFI_GUID sourceFormSetGuid;
  EFI_FORM_ID sourceFormId;
  EFI_QUESTION_ID sourceQuestionId;
  EFI_QUESTION_ID targetQuestionId;
} PACKED;
static_assert(sizeof(VendorIfrImport) == 44);

struct VendorIfrQuestionAttributes {
  static constexpr uint32_t NotListedAsChanged = 0x01;

  VendorIfrHeader header;
  uint32_t attributes;
} PACKED;

// For LinkInclude and LinkExclude.
struct VendorIfrLinkEntry {
  VendorIfrHeader header;
  EFI_GUID guid;  // of a form set or of a class
} PACKED;

struct VendorIfrPcdOperand {
  VendorIfrHeader header;
  EFI_GUID tokenSpace;
  uint32_t token;
} PACKED;
static_assert(sizeof(VendorIfrPcdOperand) == 40);

}  // namespace qyx
