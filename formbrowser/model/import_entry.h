// What the model keeps of questions that one form set imports from another.
#pragma once

#include "include/ifr_extensions.h"

namespace qyx::browser {

struct FormSetRecord;
struct FormRecord;
struct StatementRecord;

struct ImportEntry {
  // The source is named by question id, not by its ordinal in its form.
  static constexpr uint16_t ByQuestionId = VendorIfrImport::ByQuestionId;
  // The source is the browser's current statement.
  static constexpr uint16_t CurrentStatement = VendorIfrImport::CurrentStatement;
  // As `targetQuestionId`.
  static constexpr EFI_QUESTION_ID AnyFreeId = 0xFFFF;

  uint16_t flags;
  alignas(4) EFI_GUID sourceFormSetGuid;
  EFI_FORM_ID sourceFormId;
  EFI_QUESTION_ID sourceQuestionId;
  EFI_FORM_ID targetFormId;
  EFI_QUESTION_ID targetQuestionId;
  EFI_QUESTION_ID layoutQuestionId;  // how the layout's expressions name a form-set-level import
  StatementRecord* placeholder;      // null for an import of the layout package
};
static_assert(sizeof(ImportEntry) == 40);

// An import in a form's own IFR becomes an empty subtitle with this opcode, which is never shown.
struct ImportPlaceholder {
  EFI_IFR_SUBTITLE opCode;
  ImportEntry entry;
};
static_assert(sizeof(ImportPlaceholder) == 48);

// Pairs the id by which the layout names an import with the id that it got.
struct QuestionIdRemap {
  EFI_QUESTION_ID layoutQuestionId;
  EFI_QUESTION_ID questionId;
};

}  // namespace qyx::browser
