#include "formbrowser/values/browser_callback.h"

#include "formbrowser/browser.h"
#include "formbrowser/model/config_strings.h"
#include "formbrowser/model/storage_copies.h"

namespace qyx::browser {
namespace {

Result<BrowserStorage*> FindNamedStorage(const EFI_GUID& guid, const char16_t* name) {
  const FormSetRecord* current = Browser().run.currentFormSet;
  for (const auto& storage : Browser().storages) {
    if (storage->guid != guid)
      continue;
    if ((storage->IsBlock() && !name) || (storage->BelongsToPackage() && !current))
      break;
    if (storage->IsBlock() && storage->name != StringView{name})
      continue;
    if (!storage->BelongsToPackage() || storage->hiiHandle == current->hiiHandle)
      return storage.get();
  }
  return EFI_NOT_FOUND;
}

Result<BrowserStorage*> FirstStorageOfCurrentFormSet() {
  const FormSetRecord* current = Browser().run.currentFormSet;
  if (!current)
    return EFI_NOT_READY;
  if (current->storages.empty())
    return EFI_UNSUPPORTED;
  return current->storages.front().storage;
}

EFI_STATUS Retrieve(BrowserStorage& storage, size_t& size, char16_t* results) {
  if (storage.configRequest.empty())
    return EFI_SUCCESS;
  SecretString response =
      TRY(StorageToConfigResp(storage, storage.configRequest, ValueSource::EditCopy));
  response.Remove(0, storage.configHdr.size() + 1);
  if (std::exchange(size, response.SizeInBytes()) < response.SizeInBytes())
    return EFI_BUFFER_TOO_SMALL;
  std::copy_n(response.CString(), response.size() + 1, results);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS EFIAPI BrowserCallback(const EFI_FORM_BROWSER2_PROTOCOL*, size_t* resultsDataSize,
                                  char16_t* resultsData, BOOLEAN retrieveData,
                                  const EFI_GUID* variableGuid, const char16_t* variableName) {
  if (!resultsDataSize || !resultsData)
    return EFI_INVALID_PARAMETER;
  BrowserStorage& storage = *TRY(variableGuid ? FindNamedStorage(*variableGuid, variableName)
                                              : FirstStorageOfCurrentFormSet());
  if (retrieveData)
    return Retrieve(storage, *resultsDataSize, resultsData);

  const StringView results = resultsData;
  const StringView parts[] = {storage.configHdr, u"&", results};
  const SecretString response = TRY(Concatenate(parts));
  TRY(ConfigToStorage(storage, response));
  // Without a request the variable has not been read, and a request would say that it has.
  if (variableGuid && storage.type == StorageType::EfiVariableBuffer &&
      !storage.configRequest.empty())
    TRY(MergeStorageRequest(storage, results));
  return EFI_SUCCESS;
}

}  // namespace qyx::browser
