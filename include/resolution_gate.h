// Lets the display engine use its design resolution. Without it the engine asks for 800 x 600.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

// Only its presence counts.
struct ResolutionGateProtocol {
  static constexpr EFI_GUID Guid = "fe3542fe-c1d3-4ef8-657c-8048606ff670"_guid;
};

}  // namespace qyx
