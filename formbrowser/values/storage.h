// What the browser does with the storages: reading them from their drivers, the requests, the two
// copies.
#pragma once

#include "formbrowser/model/ifr_reader.h"
#include "formbrowser/model/storage_copies.h"
#include "formbrowser/model/storage_record.h"
#include "include/display_records.h"
#include "platform/runtime/bytes.h"

namespace qyx::browser {

struct FormSetRecord;
struct FormRecord;
struct StatementRecord;

// Reads the storage from its driver, or fills it with defaults, unless that was done before.
EFI_STATUS LoadStorage(FormSetRecord& formSet, FormSetStorage& reference);
// Makes the next LoadStorage read the form set's storages again, but for those that others still
// use.
void DropFormSetRequests(FormSetRecord& formSet);
// Frees the buffer and name/value storages whose package has left the HII database.
void FreeUnusedStorages();

}  // namespace qyx::browser
