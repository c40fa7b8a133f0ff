#include "formbrowser/pages/setup_menu.h"

#include "formbrowser/browser.h"
#include "formbrowser/dialogs/browser_strings.h"
#include "formbrowser/values/setup_utility.h"

namespace qyx::browser {
namespace {

char16_t* CopyText(const char16_t* text) {
  return text ? String::From(text).ValueOr({}).Release() : nullptr;
}

EFI_IMAGE_INPUT* CopyImage(const EFI_IMAGE_INPUT* image) {
  if (!image || image->Width == 0 || image->Height == 0 || !image->Bitmap)
    return nullptr;
  using Pixels = Vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>;
  auto pixels = Pixels::From({image->Bitmap, size_t{image->Width} * image->Height});
  auto copy = Make<EFI_IMAGE_INPUT>(*image);
  if (!pixels || !copy)
    return nullptr;
  (*copy)->Bitmap = pixels->Release();
  return copy->release();
}

const EFI_IMAGE_INPUT* MenuImageOf(const PageDisplayRecord& page) {
  for (const PageRecord& entry : Browser().run.pages) {
    if (HandleIndexOfPage(entry.pageId) == HandleIndexOfPage(page.pageId))
      return entry.image;
  }
  return nullptr;
}

}  // namespace

Result<OwnedSetupMenu> MakeSetupMenuInfo() {
  const BrowserPrivateData& browser = Browser();
  if (browser.run.pages.empty())
    return EFI_NOT_FOUND;

  OwnedSetupMenu menu{TRY(Make<SetupMenuInfo>()).release()};
  menu->signature = SetupMenuInfo::ValidSignature;
  const FormSetRecord* current = browser.run.currentFormSet;
  if (current)
    menu->formSetGuid = current->guid;
  if (FindSetupUtilityFormSet()) {
    menu->title = TRY(GetBrowserText(Text::SetupUtilityTitle)).Release();
    menu->subtitle = TRY(GetBrowserText(Text::SetupUtilityRevision)).Release();
  } else if (current) {
    menu->title = TRY(GetToken(current->title, current->hiiHandle)).Release();
  }
  menu->pages = TRY(browser.run.pages.Clone()).Release();
  menu->pageCount = static_cast<uint32_t>(browser.run.pages.size());
  return menu;
}

char16_t* GetSpecialString(SpecialId id) {
  const StatementDisplayRecord* statement = Browser().service.currentStatement;
  const PageDisplayRecord* page = Browser().service.currentPage;
  switch (id) {
    case SpecialId::StatementPrompt:
      return statement ? CopyText(statement->prompt) : nullptr;
    case SpecialId::StatementHelp:
      return statement ? CopyText(statement->help) : nullptr;
    case SpecialId::PageTitle:
      return page ? CopyText(page->title) : nullptr;
    default: {
      const auto menu = MakeSetupMenuInfo();
      return menu ? std::exchange((*menu)->title, nullptr) : nullptr;
    }
  }
}

EFI_IMAGE_INPUT* GetSpecialImage(SpecialId id) {
  const StatementDisplayRecord* statement = Browser().service.currentStatement;
  const PageDisplayRecord* page = Browser().service.currentPage;
  switch (id) {
    case SpecialId::StatementPrompt:
    case SpecialId::StatementHelp:
      return statement ? CopyImage(statement->image) : nullptr;
    case SpecialId::PageTitle:
      return page ? CopyImage(page->image) : nullptr;
    default:
      return page ? CopyImage(MenuImageOf(*page)) : nullptr;
  }
}

}  // namespace qyx::browser
