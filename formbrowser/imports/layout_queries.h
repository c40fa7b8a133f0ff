// What the layout package says about form sets, forms and statements. Without a package, nothing.
#pragma once

#include <optional>

#include "formbrowser/model/form_set.h"
#include "library/layout_readers/lookup.h"
#include "platform/runtime/list.h"

namespace qyx::browser {

// How the layout package names a statement.
struct StatementKey {
  // A question by its id, any other statement by `ordinal`.
  static StatementKey Of(const StatementRecord& statement, uint16_t ordinal) {
    return statement.questionId != 0 ? StatementKey{true, statement.questionId}
                                     : StatementKey{false, ordinal};
  }

  bool Names(const LayoutStatement& section) const {
    return (section.isQuestion != 0) == isQuestion && section.statementId == id;
  }

  bool isQuestion;
  uint16_t id;
};

// Null without a package.
const LIST_ENTRY* VfrSections();

// A package may have any number of sections for one form set, form or statement.
void ForEachFormSetSection(const EFI_GUID& formSetGuid, auto visit) {
  const LIST_ENTRY* sections = VfrSections();
  if (sections == nullptr)
    return;
  for (const auto& section : ListOf{*sections, &LayoutVfrRecord::link}) {
    for (const auto& formSet : ListOf{section.formSets, &LayoutFormSet::link}) {
      if (formSet.guid == formSetGuid)
        visit(formSet);
    }
  }
}

void ForEachFormSection(const EFI_GUID& formSetGuid, EFI_FORM_ID formId, auto visit) {
  ForEachFormSetSection(formSetGuid, [&](const LayoutFormSet& formSet) {
    for (const auto& form : ListOf{formSet.forms, &LayoutForm::link}) {
      if (form.opCode->formId == formId)
        visit(form);
    }
  });
}

bool IsFormSetInLayout(const EFI_GUID& formSetGuid);
bool IsFormInLayout(const EFI_GUID& formSetGuid, EFI_FORM_ID formId);

// The last section that has the property wins.
std::optional<layout::FoundProperty> FindFormLayoutProperty(const EFI_GUID& formSetGuid,
                                                            EFI_FORM_ID formId,
                                                            const layout::PropertyQuery& query);
// In whichever form the statement's section lies.
std::optional<layout::FoundProperty> FindStatementLayoutProperty(
    const EFI_GUID& formSetGuid, StatementKey key, const layout::PropertyQuery& query);

// Larger values are shown first.
inline constexpr uint16_t DefaultDisplayOrder = 0x8000;
uint16_t GetDisplayOrder(const EFI_GUID& formSetGuid, StatementKey key);

// Whether one dialog asks for the current and the new password of this question.
bool IsSingleDialog(const StatementRecord& question);

Result<Vector<const LayoutExpression*>> GetStatementLayoutExpressions(const EFI_GUID& formSetGuid,
                                                                      EFI_FORM_ID formId,
                                                                      EFI_QUESTION_ID questionId,
                                                                      uint16_t ordinal);

Result<Vector<ImportEntry>> GetLayoutImportEntries(const EFI_GUID& formSetGuid);

}  // namespace qyx::browser
