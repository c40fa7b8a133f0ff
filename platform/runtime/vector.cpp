#include "platform/runtime/vector.h"

#include <algorithm>
#include <cstring>

namespace qyx::detail {

EFI_STATUS ReserveBytes(VectorFields& fields, size_t capacity, size_t itemSize,
                        Relocation relocation) {
  if (capacity <= fields.capacity)
    return EFI_SUCCESS;
  if (capacity > SIZE_MAX / 2 / itemSize)
    return EFI_OUT_OF_RESOURCES;
  void* items = AllocatePool(capacity * itemSize);
  if (items == nullptr)
    return EFI_OUT_OF_RESOURCES;
  if (fields.size != 0 && relocation != nullptr)
    relocation(items, fields.items, fields.size);
  else if (fields.size != 0)
    memcpy(items, fields.items, fields.size * itemSize);
  FreePool(std::exchange(fields.items, items));
  fields.capacity = capacity;
  return EFI_SUCCESS;
}

EFI_STATUS GrowBytes(VectorFields& fields, size_t size, size_t itemSize, Relocation relocation) {
  if (size <= fields.capacity)
    return EFI_SUCCESS;
  return ReserveBytes(fields, std::max(size, 2 * fields.capacity), itemSize, relocation);
}

namespace {

// A vector that grows one item at a time starts with four.
size_t SizeForOneMore(const VectorFields& fields) { return std::max<size_t>(fields.size + 1, 4); }

}  // namespace

void* AppendSlot(VectorFields& fields, size_t itemSize, Relocation relocation) {
  if (fields.size == fields.capacity &&
      Failed(GrowBytes(fields, SizeForOneMore(fields), itemSize, relocation)))
    return nullptr;
  return static_cast<char*>(fields.items) + fields.size * itemSize;
}

EFI_STATUS AppendBytes(VectorFields& fields, const void* items, size_t count, size_t itemSize) {
  if (count == 0)
    return EFI_SUCCESS;
  if (count > fields.capacity - fields.size)
    TRY(GrowBytes(fields, count == 1 ? SizeForOneMore(fields) : fields.size + count, itemSize,
                  nullptr));
  memcpy(static_cast<char*>(fields.items) + fields.size * itemSize, items, count * itemSize);
  fields.size += count;
  return EFI_SUCCESS;
}

EFI_STATUS AppendTakingBytes(VectorFields& fields, void* item, size_t itemSize) {
  TRY(AppendBytes(fields, item, 1, itemSize));
  memset(item, 0, itemSize);
  return EFI_SUCCESS;
}

EFI_STATUS ResizeBytes(VectorFields& fields, size_t size, size_t itemSize) {
  TRY(GrowBytes(fields, size, itemSize, nullptr));
  if (size > fields.size)
    memset(static_cast<char*>(fields.items) + fields.size * itemSize, 0,
           (size - fields.size) * itemSize);
  fields.size = size;
  return EFI_SUCCESS;
}

void RemoveBytes(VectorFields& fields, size_t index, size_t count, size_t itemSize) {
  auto* items = static_cast<char*>(fields.items);
  const size_t after = fields.size - index - count;
  if (count != 0 && after != 0)
    memmove(items + index * itemSize, items + (index + count) * itemSize, after * itemSize);
  fields.size -= count;
}

void RotateLastBytes(VectorFields& fields, size_t index, size_t itemSize) {
  auto* items = static_cast<char*>(fields.items);
  std::rotate(items + index * itemSize, items + (fields.size - 1) * itemSize,
              items + fields.size * itemSize);
}

}  // namespace qyx::detail
