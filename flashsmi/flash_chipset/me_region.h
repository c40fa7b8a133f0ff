// The management engine's region of the flash, which the engine must let go of before a write.
#pragma once

#include "flashsmi/flash_chipset/heci.h"
#include "include/flash_access.h"

namespace qyx::flash_chipset {

// For a range in the tools' form. False also when the flash service cannot tell.
bool OverlapsMeRegion(AddressRange range);

class MeRegion {
 public:
  explicit MeRegion(const SmramMap& smram) : heci_(smram) {}

  // EFI_UNSUPPORTED when the engine refuses. One that is silent or slow does not stop the write.
  EFI_STATUS Unlock();

 private:
  Result<uint32_t> MeUnlockQuery() const;
  EFI_STATUS MeUnlockRequest();

  Heci heci_;
  bool isUnlocked_ = false;
};

}  // namespace qyx::flash_chipset
