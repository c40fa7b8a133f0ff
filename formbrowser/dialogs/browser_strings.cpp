#include "formbrowser/dialogs/browser_strings.h"

#include "formbrowser/browser.h"
#include "platform/runtime/hii.h"

namespace qyx::browser {

Result<EFI_HII_HANDLE> AddBrowserStrings() {
  constexpr EFI_GUID PackageListGuid = "9e5daeb4-4b91-4466-9ebe-81c7e4401e6d"_guid;
  return AddHiiPackages(PackageListGuid, ImageHandle(), {BrowserStrings});
}

Result<String> GetBrowserText(EFI_STRING_ID text) { return GetToken(text, Browser().hiiHandle); }

Result<TextList> TextList::Of(std::initializer_list<EFI_STRING_ID> browserTexts) {
  TextList list;
  for (const EFI_STRING_ID text : browserTexts)
    TRY(list.Append(text));
  return list;
}

EFI_STATUS TextList::Append(String text) {
  TRY(strings_.Append(std::move(text)));
  return pointers_.Append(strings_.back().CString());
}

EFI_STATUS TextList::Append(EFI_STRING_ID browserText) {
  return Append(TRY(GetBrowserText(browserText)));
}

}  // namespace qyx::browser
