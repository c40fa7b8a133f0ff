// What the layout package says about form sets, forms and statements. Without a package, nothing.
#pragma once

#include <optional>

#include "formbrowser/layout/lookup.h"
#include "formbrowser/model/form_set.h"
#include "platform/runtime/callback.h"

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

// A package may have any number of sections for one form set, form or statement.
void ForEachFormSetSection(const EFI_GUID& formSetGuid, Callback<void(const LayoutFormSet&)> visit);
void ForEachFormSection(const EFI_GUID& formSetGuid, EFI_FORM_ID formId,
                        Callback<void(const LayoutForm&)> visit);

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
