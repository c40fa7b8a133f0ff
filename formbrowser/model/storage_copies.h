// Reading and writing the two copies of a storage.
#pragma once

#include "formbrowser/model/storage_record.h"

namespace qyx::browser {

// Applies a configuration response to the edit copy.
EFI_STATUS ConfigToStorage(BrowserStorage& storage, const String& response);
Result<SecretString> StorageToConfigResp(BrowserStorage& storage, const String& request,
                                         ValueSource copy);

enum class SyncDirection : uint8_t { EditToStorage, StorageToEdit };
// Copies the elements of the request, or everything if it is empty.
EFI_STATUS SynchronizeStorage(BrowserStorage& storage, StringView request, SyncDirection direction);

// Bytes that would not fit are not written at all. Like every write to `SystemConfig`, this reaches
// the storages of all the setup utility's form sets.
void WriteBlock(BrowserStorage& storage, ValueSource copy, size_t offset, ByteSpan bytes);

// The view is valid until the value is set again.
Result<StringView> GetValueByName(BrowserStorage& storage, StringView name, ValueSource copy);
EFI_STATUS SetValueByName(BrowserStorage& storage, StringView name, StringView value,
                          ValueSource copy);

}  // namespace qyx::browser
