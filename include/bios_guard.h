// The chipset's BIOS Guard service, in the SMM database.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

// `Write` and `Erase` only queue their work; `Execute` does it. Addresses are flash offsets.
struct BiosGuardProtocol {
  static constexpr EFI_GUID Guid = "17565311-4b71-4340-88aa-dc9f4422e53a"_guid;
  static constexpr uint32_t MaxWriteLength = 0x10000;
  static constexpr uint32_t EraseBlockSize = 0x1000;

  void(EFIAPI* Write)(BiosGuardProtocol* self, uint32_t address, uint32_t length,
                      const uint8_t* data);
  void(EFIAPI* Erase)(BiosGuardProtocol* self, uint32_t address);
  // With `biosUpdate` it runs the signed package in the update area instead of the queue.
  EFI_STATUS(EFIAPI* Execute)(BiosGuardProtocol* self, BOOLEAN biosUpdate);
};
static_assert(sizeof(BiosGuardProtocol) == 24);

}  // namespace qyx
