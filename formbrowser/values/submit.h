// Submits or discards the user's changes. `formSet` and `form` may be null where the scope is
// wider.
#pragma once

#include "formbrowser/model/form_set.h"
#include "include/form_browser_extension.h"

namespace qyx::browser {

// At system scope this leaves the setup utility's form sets alone.
EFI_STATUS DiscardForm(FormSetRecord* formSet, FormRecord* form, BrowserScope scope);

// A storage that its driver refuses keeps its changes, and the others are still submitted. Returns
// the first failure.
EFI_STATUS SubmitForm(FormSetRecord* formSet, FormRecord* form, BrowserScope scope);

// Clears the question's changed flag after its value was submitted, noting a reset that it
// requires.
void MarkSubmitted(StatementRecord& question);

// The member of FormBrowserExtension2Protocol.
EFI_STATUS EFIAPI ExecuteAction(uint32_t action, uint16_t defaultId);

}  // namespace qyx::browser
