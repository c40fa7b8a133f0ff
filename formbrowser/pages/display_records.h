// Builds and releases the records through which the display engines see forms and statements.
#pragma once

#include "formbrowser/expressions/evaluator.h"
#include "formbrowser/model/form_set.h"

namespace qyx::browser {

// Fills `form.page`, with no statements yet.
EFI_STATUS BuildPageRecord(FormSetRecord& formSet, FormRecord& form);
// Evaluates the conditions, lists the statements to show, and rebuilds every statement's record.
EFI_STATUS BuildDisplayOrder(FormRecord& form);
// Both of the above.
EFI_STATUS RebuildFormRecords(FormRecord& form);
// Fills `statement.display`, releasing what it held.
void BuildStatementRecord(FormSetRecord& formSet, FormRecord& form, Visibility visibility,
                          StatementRecord& statement);
// Brings the value and the second text of a built record up to date.
void RefreshStatementRecord(FormSetRecord& formSet, FormRecord& form, StatementRecord& statement);
bool IsStatementSelectable(const StatementRecord& statement, Visibility visibility);

// The page record and those of the statements.
void ReleaseFormRecords(FormRecord& form);

// Releases the records of all active form sets, the page ids and the hot keys.
void ReleaseAllPages();
// Releases them and builds them anew: all page records, and the statements of the selected form.
EFI_STATUS RebuildAllPages();
EFI_STATUS RebuildPageIds();

// Frees an array of hot keys with what its entries own, and clears the pointer and the count.
void FreeHotKeys(HotKeyEntry*& entries, uint32_t& count);

}  // namespace qyx::browser
