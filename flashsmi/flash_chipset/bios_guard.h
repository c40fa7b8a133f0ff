// Updates through BIOS Guard: the processor checks a signed package, and writes the flash itself.
#pragma once

#include "include/tool_records.h"
#include "platform/runtime/bits.h"

namespace qyx::flash_chipset {

class BiosGuard {
 public:
  // Call it in the entry point. EFI_NOT_FOUND when BIOS Guard is on but the area is not described.
  EFI_STATUS InitBiosGuardArea();

  bool ForbidsPlainWrites() const { return area_.size != 0 && !isFlashUpdateBoot_; }

  // Runs the package that the tool's ESI and EDI name.
  EFI_STATUS BiosGuardUpdate() const;

 private:
  AddressRange area_;  // Empty when there is none.
  bool isFlashUpdateBoot_ = false;
};

// As the member of `FlashChipsetServicesProtocol`.
EFI_STATUS EFIAPI ExtDataQuery(ExtDataInputRecord* input, ExtDataOutputRecord* output);

}  // namespace qyx::flash_chipset
