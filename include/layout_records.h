// The parsed layout package. The form browser and the display engine share one parse through
// `LayoutPackageProtocol`, for the rest of the boot. Opcodes and texts point into the package.
#pragma once

#include <span>

#include "include/layout_package.h"

namespace qyx {

struct LayoutProperty {
  static constexpr Signature ValidSignature = "PROP"_signature;

  uint64_t signature;
  LIST_ENTRY link;
  LayoutPropertyKind kind;
  LayoutTypedValue value;
  const char* name;
  const char* valueText;  // not always ASCII: see LayoutValueType
  uint32_t nameSize;      // with the NUL
};
static_assert(sizeof(LayoutProperty) == 72 && offsetof(LayoutProperty, name) == 48);

struct StyleSelectorRecord {
  static constexpr Signature ValidSignature = "STYL"_signature;

  uint64_t signature;
  LIST_ENTRY link;
  uint32_t selectorType;  // SelectorType
  const char* name;       // null for an implicit style
  PseudoClass pseudoClass;
  LIST_ENTRY properties;  // of LayoutProperty
  uint32_t propertyCount;
};
static_assert(sizeof(StyleSelectorRecord) == 72 && offsetof(StyleSelectorRecord, properties) == 48);

struct LayoutHotKey {
  static constexpr Signature ValidSignature = "HOTK"_signature;

  uint64_t signature;
  LIST_ENTRY link;
  const LayoutHotKeyBeginOp* opCode;
  LIST_ENTRY styles;  // of StyleSelectorRecord, as every `styles` below
};
static_assert(sizeof(LayoutHotKey) == 48);

struct LayoutRecord {
  static constexpr Signature ValidSignature = "LAYO"_signature;

  uint64_t signature;
  LIST_ENTRY link;
  uint32_t layoutId;
  EFI_GUID guids[3];
  uint32_t formatVersion;  // 1 or 2
  LIST_ENTRY panels;       // of PanelRecord
  LIST_ENTRY hotKeys;      // of LayoutHotKey, as every `hotKeys` below
  LIST_ENTRY styles;
};
static_assert(sizeof(LayoutRecord) == 128 && offsetof(LayoutRecord, panels) == 80);

struct PanelRecord {
  static constexpr Signature ValidSignature = "PANE"_signature;

  uint64_t signature;
  LIST_ENTRY link;
  uint32_t panelId;
  uint32_t secondKey;
  EFI_GUID firstGuid;
  EFI_GUID secondGuid;
  uint16_t tag;
  uint8_t reserved1[158];
  LayoutRecord* layout;
  LIST_ENTRY styles;
  uint8_t reserved2[16];
};
static_assert(sizeof(PanelRecord) == 264 && offsetof(PanelRecord, layout) == 224);

// The IFR of the expression follows the record.
struct LayoutExpression {
  static constexpr Signature ValidSignature = "QEIN"_signature;

  std::span<const uint8_t> Bytes() const {
    return {reinterpret_cast<const uint8_t*>(this + 1), byteCount};
  }

  uint64_t signature;
  LIST_ENTRY link;
  uint64_t byteCount;
};
static_assert(sizeof(LayoutExpression) == 32);

struct LayoutStatement {
  static constexpr Signature ValidSignature = "QSIN"_signature;

  uint64_t signature;
  LIST_ENTRY link;
  BOOLEAN isQuestion;  // `statementId` is a question id, not an ordinal
  uint16_t tags[2];
  uint16_t statementId;
  LIST_ENTRY hotKeys;
  LIST_ENTRY styles;
  uint64_t expressionCount;
  LIST_ENTRY expressions;  // of LayoutExpression
};
static_assert(sizeof(LayoutStatement) == 88 && offsetof(LayoutStatement, statementId) == 30);

struct LayoutImport {
  static constexpr Signature ValidSignature = "IMPO"_signature;

  uint64_t signature;
  LIST_ENTRY link;
  uint16_t flags;  // as in LayoutImportOp
  alignas(4) EFI_GUID sourceFormSetGuid;
  uint16_t sourceFormId;
  uint16_t sourceQuestionId;
  uint16_t targetQuestionId;
};
static_assert(sizeof(LayoutImport) == 56 && offsetof(LayoutImport, sourceFormId) == 44);

struct LayoutForm {
  static constexpr Signature ValidSignature = "FORM"_signature;

  uint64_t signature;
  LIST_ENTRY link;
  const LayoutFormBeginOp* opCode;
  LIST_ENTRY hotKeys;
  LIST_ENTRY styles;
  LIST_ENTRY imports;     // of LayoutImport
  LIST_ENTRY statements;  // of LayoutStatement
};
static_assert(sizeof(LayoutForm) == 96);

struct LayoutFormSetImport {
  static constexpr Signature ValidSignature = "EQMN"_signature;

  uint64_t signature;
  LIST_ENTRY link;
  const LayoutFormSetImportOp* opCode;
};
static_assert(sizeof(LayoutFormSetImport) == 32);

struct LayoutFormSet {
  static constexpr Signature ValidSignature = "FMST"_signature;

  uint64_t signature;
  LIST_ENTRY link;
  EFI_GUID guid;
  const LayoutFormSetBeginOp* opCode;
  LIST_ENTRY forms;  // of LayoutForm
  LIST_ENTRY hotKeys;
  LIST_ENTRY styles;
  LIST_ENTRY imports;  // of LayoutFormSetImport
};
static_assert(sizeof(LayoutFormSet) == 112);

struct LayoutVfrRecord {
  static constexpr Signature ValidSignature = "VFRI"_signature;

  uint64_t signature;
  LIST_ENTRY link;
  uint32_t vfrId;
  LIST_ENTRY formSets;  // of LayoutFormSet
};
static_assert(sizeof(LayoutVfrRecord) == 48);

}  // namespace qyx
