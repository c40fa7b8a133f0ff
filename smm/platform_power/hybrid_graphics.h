// A discrete GPU beside the processor's own. Without `HybridGraphicsProtocol` nothing is done.
#pragma once

#include <optional>

#include "platform/hardware/pci.h"
#include "platform/runtime/guard.h"

namespace qyx::platform_power {

// Stores the mode that the user has chosen in `SaSetup` and `Setup`.
EFI_STATUS StoreGraphicsMode();

// Brings `HybridGraphicsVariable` up to date.
EFI_STATUS SaveGraphicsState();

// The GPU hides a function of its own, which is shown for as long as this object lives.
class [[nodiscard]] GpuFunctionShown : Pinned {
 public:
  GpuFunctionShown();
  ~GpuFunctionShown();

 private:
  std::optional<Mmio32> changed_;
};

}  // namespace qyx::platform_power
