#include "displayengine/browser/menu_entry.h"

#include <algorithm>

#include "include/browser_service.h"
#include "platform/runtime/protocol.h"

namespace qyx::canvas {

Result<OwnedSetupMenu> GetSetupMenu() {
  BrowserServiceProtocol* browser = TRY(LocateProtocol<BrowserServiceProtocol>());
  SetupMenuInfo* menu = nullptr;
  TRY(browser->GetSetupMenuInfo(browser, &menu));
  return OwnedSetupMenu{menu};
}

Result<PageRecord> FindMenuEntryOfPage(const PageDisplayRecord& page) {
  const OwnedSetupMenu menu = TRY(GetSetupMenu());
  const std::span<const PageRecord> entries = PagesOf(*menu);

  Result<PageRecord> earliest = EFI_NOT_FOUND;
  for (const PageDisplayRecord* visited = &page; visited != nullptr; visited = visited->previous) {
    const auto entry = std::ranges::find_if(entries, [visited](const PageRecord& candidate) {
      return HandleIndexOfPage(candidate.pageId) == HandleIndexOfPage(visited->pageId);
    });
    if (entry != entries.end())
      earliest = *entry;
  }
  return earliest;
}

bool IsMenuRootPage() {
  const auto* browser = FindProtocol<BrowserServiceProtocol>();
  if (browser == nullptr || browser->currentPage == nullptr)
    return false;
  const Result<PageRecord> entry = FindMenuEntryOfPage(*browser->currentPage);
  return entry && entry->pageId == browser->currentPage->pageId;
}

}  // namespace qyx::canvas
