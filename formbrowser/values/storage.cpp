// The life of a storage: declared by a form set, read from its driver, dropped and freed.
#include "formbrowser/values/storage.h"

#include "formbrowser/browser.h"
#include "formbrowser/model/config_strings.h"
#include "formbrowser/model/hii_packages.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/values/config_calls.h"
#include "formbrowser/values/defaults.h"
#include "formbrowser/values/registry.h"
#include "include/setup_variable.h"

namespace qyx::browser {
namespace {

// A copy of `SystemConfig` that is read late catches up with the edits of the others.
void TakeOverSystemConfigEdits(BrowserStorage& storage) {
  for (const auto& other : Browser().storages) {
    if (other.get() == &storage || !other->initialized || !other->IsSystemConfig())
      continue;
    for (size_t i = 0; i < std::min(storage.size, other->size); ++i) {
      if (other->editBuffer[i] != other->buffer[i])
        storage.editBuffer[i] = other->editBuffer[i];
    }
    return;
  }
}

// Fills the edit copy. Defaults stand in for a driver that does not answer, or answers nonsense;
// only the latter is a failure.
EFI_STATUS ReadStorageFromDriver(FormSetRecord& formSet, const FormSetStorage& reference) {
  BrowserStorage& storage = *reference.storage;
  HexDigits size;
  const StringView whole[] = {storage.configHdr, u"&OFFSET=0&WIDTH=", size.Of(storage.size, 4)};
  const String request =
      TRY(storage.IsBlock() ? Concatenate(whole) : reference.configRequest.Clone());
  EFI_STATUS status = EFI_SUCCESS;
  if (auto answer = CallExtractConfig(request)) {
    SecretString response = *std::move(answer);
    // The alternative configurations follow the current one.
    response.Truncate(response.View().find(u"&GUID="));
    status = ConfigToStorage(storage, response);
    if (Succeeded(status))
      return status;
  }
  TRY(ExtractDefault(&formSet, nullptr, BrowserScope::FormSet,
                     {.kind = DefaultKind::OfStorage, .storage = &storage, .retrieveFirst = true}));
  return status;
}

// Takes a form set's elements out of a shared request, but for those that others ask for too.
EFI_STATUS WithdrawElements(const FormSetRecord& formSet, const FormSetStorage& reference) {
  BrowserStorage& storage = *reference.storage;
  if (storage.configRequest.empty() || IsStorageUsedByOuterRun(storage))
    return EFI_SUCCESS;
  String before = TRY(storage.configRequest.Clone());
  ScopeExit undo{[&] { storage.configRequest = std::move(before); }};
  TRY(RemoveStorageRequest(storage, reference.configRequest));
  for (FormSetRecord* other : Browser().run.loadedFormSets) {
    if (const FormSetStorage* use = FindStorageReference(*other, storage); use && other != &formSet)
      TRY(MergeStorageRequest(storage, use->configRequest));
  }
  undo.Dismiss();
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS LoadStorage(FormSetRecord& formSet, FormSetStorage& reference) {
  BrowserStorage& storage = *reference.storage;
  if (storage.type == StorageType::EfiVariable ||
      (storage.BelongsToPackage() && reference.elementCount == 0))
    return EFI_SUCCESS;
  if (storage.BelongsToPackage() ? storage.initialized : !storage.configRequest.empty())
    return MergeStorageRequest(storage, reference.configRequest);

  String request = TRY(reference.configRequest.Clone());
  storage.initialized = true;
  const ScopedValue loading{storage.loading, true};
  const EFI_STATUS status = ReadStorageFromDriver(formSet, reference);
  storage.configRequest = std::move(request);
  TRY(SynchronizeStorage(storage, {}, SyncDirection::EditToStorage));
  if (storage.IsSystemConfig())
    TakeOverSystemConfigEdits(storage);
  return status;
}

void DropFormSetRequests(FormSetRecord& formSet) {
  for (const FormSetStorage& reference : formSet.storages) {
    BrowserStorage& storage = *reference.storage;
    // Imports and nested runs share storages. The edits in one last until its last user goes.
    if (!IsStorageUsedByOthers(storage, formSet)) {
      storage.configRequest = {};
      storage.initialized = false;
    } else if (storage.type == StorageType::EfiVariableBuffer) {
      // Without memory the request just stays longer than it need be.
      (void)WithdrawElements(formSet, reference);
    }
  }
}

void FreeUnusedStorages() {
  Browser().storages.RemoveIf([](const auto& storage) {
    return storage->BelongsToPackage() && storage->referenceCount == 0 &&
           !HiiHandleExists(storage->hiiHandle);
  });
}

}  // namespace qyx::browser
