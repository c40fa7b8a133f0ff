#include "formbrowser/browsing/send_form.h"

#include "formbrowser/browsing/browser_context.h"
#include "formbrowser/browsing/browsing_state.h"
#include "formbrowser/browsing/form_loop.h"
#include "formbrowser/browsing/page_list.h"
#include "formbrowser/dialogs/dialog_loop.h"
#include "formbrowser/events/engine_session.h"
#include "formbrowser/events/event_state.h"
#include "formbrowser/imports/import.h"
#include "formbrowser/pages/display_records.h"
#include "formbrowser/pages/form_history.h"
#include "formbrowser/values/changes.h"
#include "formbrowser/values/registry.h"
#include "formbrowser/values/setup_utility.h"
#include "formbrowser/values/storage.h"
#include "formbrowser/waypoints.h"

namespace qyx::browser {
namespace {

// A page id has 16 bits for the index of its handle.
constexpr size_t MaximumHandleCount = UINT16_MAX;

struct BrowseRequest {
  std::span<const EFI_HII_HANDLE> handles;
  const EFI_GUID* formSetGuid;
  EFI_FORM_ID formId;
};

// The ids that the browser keeps for a package die with its strings, and the handle may come back
// as another's.
EFI_STATUS EFIAPI StringPackageRemoved(uint8_t, const EFI_GUID*, const EFI_HII_PACKAGE_HEADER*,
                                       EFI_HII_HANDLE handle, EFI_HII_DATABASE_NOTIFY_TYPE) {
  DropStringIdCache(handle);
  BrowserIdRemaps().RemoveIf(
      [handle](const IdRemapRecord& remap) { return remap.hiiHandle == handle; });
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FormsPackageRemoved(uint8_t, const EFI_GUID*, const EFI_HII_PACKAGE_HEADER*,
                                      EFI_HII_HANDLE handle, EFI_HII_DATABASE_NOTIFY_TYPE) {
  BrowserContext::OnFormsPackageRemoved(handle);
  return EFI_SUCCESS;
}

Result<EFI_HANDLE> WatchRemovals(uint8_t packageType, EFI_HII_DATABASE_NOTIFY notify) {
  const EFI_HII_DATABASE_PROTOCOL* database = Browser().hiiDatabase;
  if (database == nullptr)
    return EFI_NOT_FOUND;
  EFI_HANDLE registration = nullptr;
  TRY(database->RegisterPackageNotify(database, packageType, nullptr, notify,
                                      EFI_HII_DATABASE_NOTIFY_REMOVE_PACK, &registration));
  return registration;
}

// Loading a form set may link further ones, which join the pending handles.
EFI_STATUS LoadHandles(std::span<const EFI_HII_HANDLE> handles) {
  BrowserPrivateData& browser = Browser();
  browser.run.handles = TRY(Vector<EFI_HII_HANDLE>::From(handles));
  browser.run.givenHandleCount = handles.size();
  browser.run.pendingHandles = TRY(browser.run.handles.Clone());
  for (size_t index = 0; index < browser.run.pendingHandles.size(); ++index) {
    EFI_HII_HANDLE handle = browser.run.pendingHandles[index];
    const std::span earlier{browser.run.pendingHandles.data(), index};
    if (std::ranges::find(earlier, handle) == earlier.end() && !FindFormSetByHandle(handle))
      (void)LoadFormSet(handle, {});
  }
  return EFI_SUCCESS;
}

EFI_STATUS BrowseFormSet(Selection& selection, OwnedFormSet parsed) {
  BrowserPrivateData& browser = Browser();
  FormSetRecord& formSet = *TRY(RegisterLoadedFormSet(std::move(parsed)));
  selection.formSetGuid = formSet.guid;
  selection.formSet = &formSet;
  selection.form = nullptr;
  selection.statement = nullptr;

  browser.run.currentFormSet = &formSet;
  browser.run.currentSelection = &selection;
  const EFI_STATUS status = RunFormLoop(selection);
  if (browser.run.multiHandleRun && selection.action == SelectionAction::LoadFormSet)
    PropagateStorageCopies(formSet);
  browser.run.currentSelection = nullptr;
  browser.run.currentFormSet = nullptr;

  const bool wanted = browser.run.multiHandleRun || IsFormSetModified(formSet);
  if (!wanted || !browser.run.loadedFormSets.Contains(&formSet))
    UnloadFormSet(formSet);
  return status;
}

EFI_STATUS BrowseFormSets(Selection selection) {
  const ModalStateOff modalStateOff;
  while (true) {
    OwnedFormSet formSet = TRY(PrepareFormSet(selection.hiiHandle, selection.formSetGuid));
    if (formSet->forms.empty())
      return EFI_SUCCESS;
    TRY(BrowseFormSet(selection, std::move(formSet)));
    if (selection.action != SelectionAction::LoadFormSet)
      return EFI_SUCCESS;
    ReloadStaleImports();
  }
}

EFI_STATUS Browse(const BrowseRequest& request) {
  BrowserPrivateData& browser = Browser();
  browser.run.multiHandleRun = request.handles.size() > 1;
  std::optional<ScopedValue<BrowserScope>> systemScope;
  if (browser.run.multiHandleRun)
    systemScope.emplace(browser.scope, BrowserScope::System);

  TRY(LoadHandles(request.handles));
  browser.run.resetRequired = browser.run.exitRequired = false;
  TRY(BuildPageList(request.handles));
  browser.run.currentHandleIndex =
      browser.run.pages.empty() ? 0 : HandleIndexOfPage(browser.run.pages.front().pageId);

  FormAddress first{request.handles[browser.run.currentHandleIndex],
                    EFI_HII_PLATFORM_SETUP_FORMSET_GUID};
  if (request.formSetGuid != nullptr) {
    first.formSetGuid = *request.formSetGuid;
    first.formId = request.formId;
  }
  return BrowseFormSets({first});
}

// Changes that were neither saved nor discarded go too, so that they do not come back next time.
void FreeRun() {
  BrowserPrivateData& browser = Browser();
  browser.service.currentPage = nullptr;
  browser.service.currentStatement = nullptr;
  FreePageList();
  ReleaseAllPages();
  DestroyAllFormSets();
  ReleaseImportedFormSets();
  FreeUnusedStorages();
  ClearFormHistory();
  BrowserEvents().queue.DrainDisplayEvents();
  // A caller may still ask whether a reset is required once SendForm has returned. All else starts
  // afresh: the next run sets each of it before it reads it.
  browser.run = {.resetRequired = browser.run.resetRequired};
}

// Gives the status of the browse, and sets `resetRequired` whatever that is.
EFI_STATUS RunBrowser(const BrowseRequest& request, bool& resetRequired) {
  BrowserPrivateData& browser = Browser();
  if (request.handles.empty() || request.handles.size() > MaximumHandleCount)
    return EFI_INVALID_PARAMETER;
  if (Browsing().stringPackageNotify == nullptr) {
    Browsing().stringPackageNotify =
        TRY(WatchRemovals(EFI_HII_PACKAGE_STRINGS, StringPackageRemoved));
  }
  EFI_HANDLE formsNotify = TRY(WatchRemovals(EFI_HII_PACKAGE_FORMS, FormsPackageRemoved));
  const ScopeExit stopWatching{[&] {
    (void)browser.hiiDatabase->UnregisterPackageNotify(browser.hiiDatabase, formsNotify);
  }};

  // The engines let go of the records before those are freed.
  const BrowserContext context;
  const ScopeExit freeRun{FreeRun};
  const EngineSession session;
  TRY(session.Status());
  const EFI_STATUS status = Browse(request);
  resetRequired = browser.run.resetRequired;
  // After ready-to-boot only a browse that is still running has any use for the consoles.
  if (!context.IsNested())
    browser.engines.CancelReentry();
  return status;
}

bool IsSkippedByWaypoint(const BrowseRequest& request) {
  SendFormBeforeData data{.formSetGuid = request.formSetGuid, .formId = request.formId};
  return Browser().settings.waypoints.sendFormBefore &&
         Trigger(SendFormBeforeWaypoint, data) == WaypointStatus::SkipDefault;
}

}  // namespace

EFI_STATUS EFIAPI SendForm(const EFI_FORM_BROWSER2_PROTOCOL*, const EFI_HII_HANDLE* handles,
                           size_t handleCount, const EFI_GUID* formSetGuid, EFI_FORM_ID formId,
                           const EFI_SCREEN_DESCRIPTOR*,
                           EFI_BROWSER_ACTION_REQUEST* actionRequest) {
  const BrowseRequest request{{handles, handles != nullptr ? handleCount : 0}, formSetGuid, formId};
  bool resetRequired = false;
  const EFI_STATUS status =
      IsSkippedByWaypoint(request) ? EFI_SUCCESS : RunBrowser(request, resetRequired);
  if (actionRequest != nullptr) {
    *actionRequest =
        resetRequired ? EFI_BROWSER_ACTION_REQUEST_RESET : EFI_BROWSER_ACTION_REQUEST_NONE;
  }
  if (Browser().settings.waypoints.sendFormAfter) {
    SendFormAfterData data{.formSetGuid = formSetGuid,
                           .formId = formId,
                           .resetRequired = resetRequired,
                           .result = status};
    Trigger(SendFormAfterWaypoint, data);
  }
  return status;
}

}  // namespace qyx::browser
