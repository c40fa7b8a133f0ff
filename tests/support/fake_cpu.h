// The processor's architectural protocol, for its timer alone.
#pragma once

#include "platform/uefi/cpu.h"

namespace qyx::test {

// Its timer counts nanoseconds of the bed's clock.
EFI_CPU_ARCH_PROTOCOL MakeFakeCpu();

}  // namespace qyx::test
