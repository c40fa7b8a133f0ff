// The pages of the setup menu.
#pragma once

#include "formbrowser/model/selection.h"

namespace qyx::browser {

// One page for each of the handles given to SendForm that is to be shown.
EFI_STATUS BuildPageList(std::span<const EFI_HII_HANDLE> handles);
// Reads the titles and pictures again: the language may have changed.
void RefreshPageList(const Selection& selection);
void FreePageList();

}  // namespace qyx::browser
