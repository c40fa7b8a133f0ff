// The setup menu, and which of its entries a page belongs to.
#pragma once

#include <span>

#include "include/browser_service.h"
#include "platform/runtime/result.h"

namespace qyx::canvas {

Result<OwnedSetupMenu> GetSetupMenu();

inline std::span<const PageRecord> PagesOf(const SetupMenuInfo& menu) {
  return {menu.pages, menu.pageCount};
}

// The entry of the earliest page in this page's history that has one, or EFI_NOT_FOUND. Its title
// and image stay the browser's.
Result<PageRecord> FindMenuEntryOfPage(const PageDisplayRecord& page);

// Whether the current page is a menu entry's own page, and not a form opened from it.
bool IsMenuRootPage();

}  // namespace qyx::canvas
