// Which questions differ from their storage.
#pragma once

#include "formbrowser/model/form_set.h"
#include "include/form_browser_extension.h"

namespace qyx::browser {

bool IsFormModified(const FormRecord& form);
bool IsFormSetModified(const FormSetRecord& formSet);
bool IsAnyFormSetModified();
// At the browser's scope.
bool IsBrowserDataModified();

void UpdateValueChangedFlag(StatementRecord& question);
// `formSet` and `form` may be null where the scope is wider.
void UpdateValueChangedFlags(FormSetRecord* formSet, FormRecord* form, BrowserScope scope);

}  // namespace qyx::browser
