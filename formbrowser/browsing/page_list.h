// The pages of the setup menu, and the hot keys of the page on display.
#pragma once

#include "formbrowser/browsing/selection.h"

namespace qyx::browser {

// One page for each of the handles given to SendForm that is to be shown.
EFI_STATUS BuildPageList(std::span<const EFI_HII_HANDLE> handles);
// Reads the titles and pictures again: the language may have changed.
void RefreshPageList(const Selection& selection);
void FreePageList();

// Gives the form's page the hot keys that hold while `highlight` (which may be null) is
// highlighted. Whether they differ from those before.
bool UpdatePageHotKeys(FormRecord& form, const StatementRecord* highlight);

}  // namespace qyx::browser
