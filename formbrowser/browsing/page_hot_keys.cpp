#include "formbrowser/browsing/page_hot_keys.h"

#include "formbrowser/browser.h"
#include "formbrowser/imports/layout_hot_keys.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/pages/display_records.h"
#include "formbrowser/values/setup_utility.h"
#include "include/form_set_classes.h"

namespace qyx::browser {
namespace {

// The first level of the layout that has any.
HotKeyList GetPageHotKeys(const FormRecord& form, const StatementRecord* statement) {
  const FormSetRecord& formSet = *form.formSet;
  std::optional<StatementKey> key;
  if (statement != nullptr)
    key = StatementKey::Of(*statement, GetStatementIndex(form, *statement));

  HotKeyList hotKeys = GetHotKeyEntries(formSet.guid, form.formId, key);
  const auto fallBackTo = [&](const EFI_GUID& guid) {
    if (hotKeys.Entries().empty())
      hotKeys = GetHotKeyEntries(guid, form.formId);
  };
  if (FindSetupUtilityFormSet() != nullptr)
    fallBackTo(SetupUtilityClassGuid);
  for (const EFI_GUID& classGuid : formSet.ClassGuids()) {
    if (classGuid != EFI_GUID{})
      fallBackTo(classGuid);
  }
  fallBackTo({});
  return hotKeys;
}

}  // namespace

bool UpdatePageHotKeys(FormRecord& form, const StatementRecord* highlight) {
  BrowserPrivateData& browser = Browser();
  HotKeyList hotKeys = GetPageHotKeys(form, highlight);
  if (AreSameHotKeys(hotKeys.Entries(), {browser.run.hotKeys, browser.run.hotKeyCount}))
    return false;
  FreeHotKeys(browser.run.hotKeys, browser.run.hotKeyCount);
  browser.run.hotKeyCount = static_cast<uint32_t>(hotKeys.Entries().size());
  browser.run.hotKeys = form.page.hotKeys = hotKeys.Release();
  return true;
}

}  // namespace qyx::browser
