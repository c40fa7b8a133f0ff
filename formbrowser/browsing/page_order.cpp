#include "formbrowser/browsing/page_order.h"

#include "formbrowser/browser.h"
#include "formbrowser/browsing/browsing_state.h"
#include "formbrowser/dialogs/dialog_kind.h"
#include "formbrowser/model/hii_packages.h"
#include "library/chipset/cmos.h"

namespace qyx::browser {
namespace {

enum class Access : uint8_t { Open, Hidden };

struct SetupPage {
  EFI_GUID formSetGuid;
  Access access;
};

constexpr SetupPage SetupPages[] = {
    {"1d09183d-66a4-489d-9fca-ca8e6feff971"_guid, Access::Open},
    {"f500784d-75b5-41fa-b7d5-d4137daeedb8"_guid, Access::Open},
    {"c1e0b01a-607e-4b75-b8bb-0631ecfaacf2"_guid, Access::Hidden},
    {"c6d4769e-7f48-4d2a-98e9-87adccf35ccc"_guid, Access::Hidden},
    {"5204f764-df25-48a2-b337-9ec122b85e0d"_guid, Access::Open},
    {"a6712873-925f-46c6-90b4-a40f86a0917b"_guid, Access::Hidden},
    {"2d068309-12ac-45ab-9600-9187513ccdd8"_guid, Access::Open},
    {"b6936426-fb04-4a7b-aa51-fd49397cdc01"_guid, Access::Open},
};

// In the extended bank.
constexpr uint8_t AccessCodeCmosIndex = 0x71;

bool IsAccessCodePresent() {
  const auto& code = Browser().settings.hiddenPageCode;
  if (!code || !IsFlagSet(HiddenPagesPcd))
    return false;
  uint8_t index = AccessCodeCmosIndex;
  return std::ranges::all_of(
      *code, [&](uint8_t character) { return CmosRead8(ExtendedCmos, index++) == character; });
}

}  // namespace

void SetupPageOrder(Vector<EFI_HII_HANDLE>& handles) {
  // Once shown, they stay for the rest of the boot.
  bool& unlocked = Browsing().hiddenPagesUnlocked;
  unlocked = unlocked || IsAccessCodePresent();

  EFI_HII_HANDLE* next = handles.begin();
  for (const SetupPage& page : SetupPages) {
    if (page.access == Access::Hidden && !unlocked)
      continue;
    EFI_HII_HANDLE* found = std::find_if(next, handles.end(), [&](EFI_HII_HANDLE handle) {
      return HiiHandleHasFormSet(handle, page.formSetGuid);
    });
    if (found != handles.end())
      std::rotate(next++, found, found + 1);
  }
  handles.Truncate(static_cast<size_t>(next - handles.begin()));
}

}  // namespace qyx::browser
