#include "platform/runtime/memory.h"

#include <cstring>

#include "platform/runtime/image.h"

namespace qyx {

void* AllocatePool(size_t size) {
  void* block = nullptr;
  const EFI_STATUS status =
      InSmm() ? SmmServices().SmmAllocatePool(EfiRuntimeServicesData, size, &block)
              : BootServices().AllocatePool(EfiBootServicesData, size, &block);
  return Failed(status) ? nullptr : block;
}

void* AllocateZeroPool(size_t size) {
  void* block = AllocatePool(size);
  return block != nullptr ? memset(block, 0, size) : nullptr;
}

void* AllocateCopyPool(const void* source, size_t size) {
  void* block = AllocatePool(size);
  if (block != nullptr && size != 0)
    memcpy(block, source, size);
  return block;
}

void FreePool(const void* block) {
  if (block == nullptr)
    return;
  void* writable = const_cast<void*>(block);
  (void)(InSmm() ? SmmServices().SmmFreePool(writable) : BootServices().FreePool(writable));
}

void Wipe(void* secret, size_t size) {
  if (size == 0)
    return;
  memset(secret, 0, size);
  asm volatile("" : : "r"(secret) : "memory");
}

}  // namespace qyx
