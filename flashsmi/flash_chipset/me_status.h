// What the management engine's firmware status registers tell of its condition.
#pragma once

#include "platform/runtime/result.h"

namespace qyx::flash_chipset {

enum class MeState : uint32_t { Normal = 0, Debug = 2, Disabled = 3, Overridden = 4, Failed = 6 };

enum class MeOperatingMode : uint8_t {
  Normal = 0,
  Failed = 1,
  Recovery = 2,
  ImageFailure = 3,
  OverriddenByMessage = 4,
  Disabled = 5,
  OverriddenByJumper = 6,
  Debug = 7,
  EnhancedDebug = 8,
};

// EFI_NOT_FOUND when the engine's PCI function is absent.
Result<MeState> GetMeState();
MeOperatingMode GetMeOperatingMode();
bool IsMeInManufacturingMode();

}  // namespace qyx::flash_chipset
