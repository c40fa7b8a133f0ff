// Which pages the setup utility shows, and in which order.
#pragma once

#include "platform/runtime/vector.h"
#include "platform/uefi/hii.h"

namespace qyx::browser {

// Leaves the handles of the setup utility's pages, in the order of its menu.
void SetupPageOrder(Vector<EFI_HII_HANDLE>& handles);

}  // namespace qyx::browser
