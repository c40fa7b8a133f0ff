// Lock boxes: small named values in SMRAM, out of the operating system's reach. The platform
// installs the service in the SMM database, and creates the boxes.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

// Both members answer EFI_NOT_FOUND for a box that does not exist.
struct LockBoxProtocol {
  static constexpr EFI_GUID Guid = "5d1f8c36-7a94-4be2-8c07-e3a96b2d41f5"_guid;

  // `size` becomes the size of the box, also with EFI_BUFFER_TOO_SMALL.
  EFI_STATUS(EFIAPI* Restore)(LockBoxProtocol* self, const EFI_GUID* name, void* buffer,
                              size_t* size);
  // In place: a box does not grow.
  EFI_STATUS(EFIAPI* Update)(LockBoxProtocol* self, const EFI_GUID* name, size_t offset,
                             const void* data, size_t size);
};

}  // namespace qyx
