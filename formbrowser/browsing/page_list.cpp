#include "formbrowser/browsing/page_list.h"

#include "formbrowser/browser.h"
#include "formbrowser/browsing/page_order.h"
#include "formbrowser/model/form_set.h"
#include "formbrowser/model/hii_packages.h"
#include "formbrowser/values/setup_utility.h"

namespace qyx::browser {
namespace {

EFI_IMAGE_ID ImageOf(const PackagedFormSet& formSet) {
  IfrReader reader{formSet.ifr};
  reader.Next();
  auto opcode = reader.Next();
  while (opcode && (opcode->Code() == EFI_IFR_DEFAULTSTORE_OP || opcode->Code() == EFI_IFR_GUID_OP))
    opcode = reader.Next();
  if (!opcode || opcode->Code() != EFI_IFR_IMAGE_OP)
    return 0;
  return opcode->As<EFI_IFR_IMAGE>().ValueOr({}).Id;
}

void FreeTitleAndImage(PageRecord& page) {
  FreeAndClear(page.title);
  FreePoolImage(page.image);
}

void GetFormSetTitleAndImage(EFI_HII_HANDLE handle, PageRecord& page) {
  const Bytes packageList = ExportHiiPackageList(handle).ValueOr({});
  if (const auto formSet = FormSetFinder{packageList}.Next()) {
    page.title = GetToken(formSet->title, handle).ValueOr({}).Release();
    page.image = LoadPoolImage(handle, ImageOf(*formSet));
  }
}

}  // namespace

EFI_STATUS BuildPageList(std::span<const EFI_HII_HANDLE> handles) {
  auto shown = TRY(Vector<EFI_HII_HANDLE>::From(handles));
  if (FindSetupUtilityFormSet() != nullptr)
    SetupPageOrder(shown);
  for (EFI_HII_HANDLE handle : shown) {
    const auto index = static_cast<size_t>(std::ranges::find(handles, handle) - handles.begin());
    TRY(Browser().run.pages.Append({.pageId = MakePageId(index, 0)}));
  }
  return EFI_SUCCESS;
}

void RefreshPageList(const Selection& selection) {
  BrowserPrivateData& browser = Browser();
  for (PageRecord& page : browser.run.pages) {
    const uint16_t index = HandleIndexOfPage(page.pageId);
    EFI_HII_HANDLE handle = browser.run.handles[index];
    if (index != browser.run.currentHandleIndex)
      page.pageId = MakePageId(index, 0);
    else if (handle == selection.hiiHandle)
      page.pageId = MakePageId(index, selection.formSet->forms.front()->formId);
    FreeTitleAndImage(page);
    GetFormSetTitleAndImage(handle, page);
  }
}

void FreePageList() {
  for (PageRecord& page : Browser().run.pages)
    FreeTitleAndImage(page);
  Browser().run.pages = {};
}

}  // namespace qyx::browser
