#include "library/variable_store/variable_store.h"

#include <algorithm>
#include <array>

#include "library/flash_map/flash_map.h"
#include "library/variable/variable.h"
#include "platform/hardware/io.h"

namespace qyx {
namespace {

constexpr uint8_t ErasedByte = 0xFF;
// The variable service's own marks, which are not for its callers.
constexpr uint32_t InternalAttributes = Bit(24) | Bit(25);

Result<StoreHeaderFields> ReadFields(ByteSpan store, StoreForm form) {
  return ReadAt<StoreHeaderFields>(store, VarStoreHeaderSize(form) - sizeof(StoreHeaderFields));
}

bool HasSignature(ByteSpan store, StoreForm form) {
  if (form == StoreForm::Vss)
    return ReadAt<Signature>(store).ValueOr(0) == VssStoreHeader::ExpectedSignature;
  const EFI_GUID signature = ReadAt<EFI_GUID>(store).ValueOr({});
  return signature == gEfiAuthenticatedVariableGuid || signature == gEfiVariableGuid;
}

// Where in the store its long id lies, if it has one.
std::optional<size_t> LongIdOffset(const StoreHeaderFields& fields) {
  if (fields.backOffset == 0 || fields.size < fields.backOffset)
    return std::nullopt;
  return size_t{fields.size} - fields.backOffset + StoreHeaderFields::LongIdOffset;
}

// The header of the store at the start of `rest`, if it is sound and the store fits in there.
Result<StoreHeaderFields> ReadFlashStoreHeader(AddressRange rest, StoreForm form) {
  std::array<uint8_t, sizeof(GuidStoreHeader)> buffer;
  const auto header = std::span{buffer}.first(VarStoreHeaderSize(form));
  if (rest.size < header.size())
    return EFI_NOT_FOUND;
  ReadMmioBytes(rest.base, header);
  const StoreHeaderFields fields = TRY(ReadFields(header, form));
  if (!HasSignature(header, form) || fields.format != StoreHeaderFields::Formatted ||
      fields.state != StoreHeaderFields::Healthy ||
      (fields.flags & StoreHeaderFields::NotWalkable) != 0 || fields.size < header.size() ||
      fields.size > rest.size)
    return EFI_NOT_FOUND;
  return fields;
}

// Reads only the id, because the flash is slow and most stores are passed over.
bool FlashStoreHasId(uint64_t address, const StoreHeaderFields& fields, uint64_t id) {
  const auto offset = LongIdOffset(fields);
  if (!offset)
    return fields.id == id;
  return FitsIn(*offset, sizeof id, fields.size) &&
         ReadMmioRecord<uint64_t>(address + *offset) == id;
}

size_t UsedLength(ByteSpan image) {
  size_t length = image.size();
  while (length > 0 && image[length - 1] == ErasedByte)
    --length;
  return length;
}

bool IsMergeable(const VariableRecord& variable) {
  return (variable.IsAdded() || variable.IsInDeletion()) &&
         !IsSecureBootKeyVariable(variable.key) && variable.key != CustomSecurityVariable;
}

}  // namespace

VariableRecords VariablesOfImage(ByteSpan image, StoreForm form) {
  return {image, VarStoreImageHeaderSize(form), form};
}

VariableRecords VariablesOfStore(ByteSpan store, StoreForm form) {
  const size_t size = std::min<size_t>(VarStoreGetSize(store, form).ValueOr(0), store.size());
  return {store.first(size), VarStoreHeaderSize(form), form};
}

Result<uint32_t> VarStoreGetSize(ByteSpan store, StoreForm form) {
  return uint32_t{TRY(ReadFields(store, form)).size};
}

Result<uint64_t> VarStoreGetId(ByteSpan store, StoreForm form) {
  const StoreHeaderFields fields = TRY(ReadFields(store, form));
  const auto offset = LongIdOffset(fields);
  if (!offset)
    return uint64_t{fields.id};
  return ReadAt<uint64_t>(TRY(Slice(store, 0, fields.size)), *offset);
}

bool VarStoreFindVariable(const VariableKey& key, ByteSpan image, StoreForm form) {
  return VariablesOfImage(image, form).FindAdded(key).has_value();
}

EFI_STATUS VarStoreMergeImage(MutableByteSpan target, size_t& targetSize, ByteSpan source,
                              StoreForm form) {
  const size_t headerSize = VarStoreImageHeaderSize(form);
  const ByteSpan image = target.first(std::min(targetSize, target.size()));
  // The last byte of the headers may itself be 0xFF.
  if (UsedLength(image) + 1 < headerSize)
    return EFI_INVALID_PARAMETER;
  size_t end = VariablesOfImage(image, form).EndOffset();
  TRY(WriteBytesAt(target, 0, TRY(Slice(source, 0, headerSize))));

  for (const VariableRecord& variable : VariablesOfImage(source, form)) {
    if (!IsMergeable(variable) || VarStoreFindVariable(variable.key, image, form))
      continue;
    // What does not fit is still counted, to tell the caller how much room it would take.
    if (FitsIn(end, variable.whole.size(), target.size()))
      TRY(WriteBytesAt(target, end, variable.whole));
    end += variable.whole.size();
  }
  targetSize = end;
  return end > target.size() ? EFI_BUFFER_TOO_SMALL : EFI_SUCCESS;
}

Result<Bytes> VarStoreFindById(uint64_t id, StoreForm form) {
  AddressRange rest = VarLibFactoryCopyRegion();
  while (true) {
    const StoreHeaderFields fields = TRY(ReadFlashStoreHeader(rest, form));
    if (fields.selection == 0 && FlashStoreHasId(rest.base, fields, id))
      return ReadFlashRange({rest.base, fields.size});
    rest = {rest.base + fields.size, rest.size - fields.size};
  }
}

EFI_STATUS VarStoreGetVariable(const VariableKey& key, uint64_t storeId, uint32_t* attributes,
                               size_t& dataSize, void* data, StoreForm form) {
  if (key.name.empty())
    return EFI_INVALID_PARAMETER;
  const Bytes store = TRY(VarStoreFindById(storeId, form));
  const auto variable = VariablesOfStore(store, form).FindAdded(key);
  if (!variable)
    return EFI_NOT_FOUND;
  if (dataSize < variable->data.size()) {
    dataSize = variable->data.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  if (data == nullptr)
    return EFI_INVALID_PARAMETER;
  std::ranges::copy(variable->data, static_cast<uint8_t*>(data));
  dataSize = variable->data.size();
  if (attributes != nullptr)
    *attributes = variable->header.attributes & ~InternalAttributes;
  return EFI_SUCCESS;
}

}  // namespace qyx
