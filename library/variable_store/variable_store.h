// Variable stores as they lie in flash or in a flash image, read without the variable service.
//
// A "store" starts with its store header; an "image" has a firmware volume header before that.
#pragma once

#include "library/variable_store/variable_record.h"

namespace qyx {

constexpr size_t VarStoreImageHeaderSize(StoreForm form = BuildStoreForm) {
  return StoreImageVolumeHeaderSize + VarStoreHeaderSize(form);
}

// for (const VariableRecord& variable : VariablesOfImage(image))
VariableRecords VariablesOfImage(ByteSpan image, StoreForm form = BuildStoreForm);
// Also ends where the header says that the store does.
VariableRecords VariablesOfStore(ByteSpan store, StoreForm form = BuildStoreForm);

// EFI_INVALID_PARAMETER when what they read lies outside `store`.
Result<uint32_t> VarStoreGetSize(ByteSpan store, StoreForm form = BuildStoreForm);
Result<uint64_t> VarStoreGetId(ByteSpan store, StoreForm form = BuildStoreForm);

// Whether the image holds the variable in the added state.
bool VarStoreFindVariable(const VariableKey& key, ByteSpan image, StoreForm form = BuildStoreForm);

// Gives `target` the headers of the image `source`, and appends the variables that it lacks, except
// the Secure Boot keys and "CustomSecurity". The whole of `target` is the capacity. `targetSize` is
// the size of the image in it, and becomes the end of the merged variables; when that lies beyond
// the capacity the result is EFI_BUFFER_TOO_SMALL.
EFI_STATUS VarStoreMergeImage(MutableByteSpan target, size_t& targetSize, ByteSpan source,
                              StoreForm form = BuildStoreForm);

// The stores of `FactoryCopyRegion`. These two need VarLibConstructor.

// A copy of the selectable store with this id, or EFI_NOT_FOUND.
Result<Bytes> VarStoreFindById(uint64_t id, StoreForm form = BuildStoreForm);

// As GetVariable does; `attributes` may be null.
EFI_STATUS VarStoreGetVariable(const VariableKey& key, uint64_t storeId, uint32_t* attributes,
                               size_t& dataSize, void* data, StoreForm form = BuildStoreForm);

}  // namespace qyx
