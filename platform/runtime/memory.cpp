#include "platform/runtime/memory.h"

#include <cstring>

#include "platform/runtime/image.h"

namespace qyx {

// Every block of every image passes here, so the image is looked up once for both questions.
void* AllocatePool(size_t size) {
  const Image& image = CurrentImage();
  void* block = nullptr;
  const EFI_STATUS status =
      image.smmTable
          ? image.smmTable->SmmAllocatePool(EfiRuntimeServicesData, size, &block)
          : image.systemTable->BootServices->AllocatePool(EfiBootServicesData, size, &block);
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
  const Image& image = CurrentImage();
  (void)(image.smmTable ? image.smmTable->SmmFreePool(writable)
                        : image.systemTable->BootServices->FreePool(writable));
}

void Wipe(void* secret, size_t size) {
  if (size == 0)
    return;
  memset(secret, 0, size);
  asm volatile("" : : "r"(secret) : "memory");
}

}  // namespace qyx
