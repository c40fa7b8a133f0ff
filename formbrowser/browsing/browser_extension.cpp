#include "formbrowser/browsing/browser_extension.h"

#include "formbrowser/browser.h"
#include "formbrowser/browsing/browsing_state.h"
#include "formbrowser/browsing/navigation.h"
#include "formbrowser/events/engine_session.h"
#include "formbrowser/values/changes.h"
#include "formbrowser/values/submit.h"
#include "platform/runtime/list.h"

namespace qyx::browser {
namespace {

EFI_STATUS EFIAPI SetScope(BrowserScope scope) {
  BrowserPrivateData& browser = Browser();
  if (scope > BrowserScope::System)
    return EFI_INVALID_PARAMETER;
  // The hot keys were registered for the scope that held then.
  if (browser.scopeWasSet && !Browsing().registeredHotKeys.empty())
    return scope == browser.scope ? EFI_SUCCESS : EFI_UNSUPPORTED;
  browser.scope = scope;
  browser.scopeWasSet = true;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI RegisterHotKey(const EFI_INPUT_KEY* key, uint32_t action, uint16_t defaultId,
                                 const char16_t* help) {
  if (key == nullptr || key->UnicodeChar != CHAR_NULL || (action != 0 && help == nullptr))
    return EFI_INVALID_PARAMETER;
  Vector<HotKeyRecord>& hotKeys = Browsing().registeredHotKeys;
  HotKeyRecord* known = std::ranges::find(hotKeys, *key, &HotKeyRecord::key);
  if (action == 0) {
    if (known == hotKeys.end())
      return EFI_NOT_FOUND;
    hotKeys.Remove(static_cast<size_t>(known - hotKeys.begin()));
    return EFI_SUCCESS;
  }
  HotKeyRecord record{*key, action, defaultId, TRY(String::From(help))};
  if (known == hotKeys.end())
    return hotKeys.Append(std::move(record));
  *known = std::move(record);
  return EFI_SUCCESS;
}

void EFIAPI RegisterExitHandler(BrowserExitHandler handler) { Browser().exitHandler = handler; }

BOOLEAN EFIAPI IsDataModified() { return IsBrowserDataModified(); }

BOOLEAN EFIAPI NeedsReset() { return Browser().run.resetRequired; }

// The question that it asks has no answer that saves.
SaveReminderResult EFIAPI SaveReminder() {
  if (!IsAnyFormSetModified())
    return SaveReminderResult::NoChanges;
  const EngineSession session;
  if (Failed(session.Status()) || !ConfirmExit())
    return SaveReminderResult::Cancelled;
  (void)DiscardForm(nullptr, nullptr, BrowserScope::System);
  return SaveReminderResult::Discarded;
}

}  // namespace

void InitializeExtensions(FormBrowserExtensionProtocol& first,
                          FormBrowserExtension2Protocol& second) {
  first = {SetScope, RegisterHotKey, RegisterExitHandler, SaveReminder};
  second = {.version = FormBrowserExtension2Protocol::CurrentVersion,
            .SetScope = SetScope,
            .RegisterHotKey = RegisterHotKey,
            .RegisterExitHandler = RegisterExitHandler,
            .IsBrowserDataModified = IsDataModified,
            .ExecuteAction = ExecuteAction,
            .NeedsReset = NeedsReset};
  InitializeList(second.formViewHistory);
  InitializeList(second.questionOverrides);
}

}  // namespace qyx::browser
