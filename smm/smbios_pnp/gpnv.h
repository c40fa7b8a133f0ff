// The general-purpose non-volatile areas in the flash.
#pragma once

#include "include/flash_access.h"
#include "platform/runtime/bytes.h"
#include "smm/smbios_pnp/settings.h"

namespace qyx::smbios_pnp {

struct GpnvAreaRecord {
  uint16_t handle;
  uint64_t minimumSize;  // Of a read or a write.
  uint64_t size;
  uint64_t address;
};

class GpnvStore {
 public:
  EFI_STATUS Start(const Settings& settings);

  // Whether the OEM has supplied a list, even an empty one.
  bool IsAvailable() const { return available_; }
  // Only from the slot whose number is the handle on, as the OEM's list is numbered (settings.h).
  const GpnvAreaRecord* Find(uint16_t handle) const;
  uint16_t HandleAfter(const GpnvAreaRecord& area) const;

  Result<Bytes> Read(const GpnvAreaRecord& area) const;
  // The area must end in the 64 KB block in which it begins.
  EFI_STATUS Write(const GpnvAreaRecord& area, ByteSpan data) const;
  EFI_STATUS ClearAll() const;

 private:
  EFI_STATUS Clear(const GpnvAreaRecord& area, uint64_t blockSize) const;
  EFI_STATUS RewriteBlock(uint64_t address, ByteSpan content) const;

  FlashAccessProtocol* flash_ = nullptr;
  Vector<GpnvAreaRecord> areas_;
  bool available_ = false;
};

}  // namespace qyx::smbios_pnp
