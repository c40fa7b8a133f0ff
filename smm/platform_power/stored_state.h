// What the driver keeps in variables for the next boot. Each is read just before it is written, and
// keeps its size.
#pragma once

#include "platform/uefi/smm_dispatch.h"

namespace qyx::platform_power {

// Copies what the processor can do in SMM into `SetupCpuFeatures`.
EFI_STATUS UpdateCpuFeatures();

// Mirrors `FBSWIF` in `Setup` and in the embedded controller, and marks S4 or S5 in the CMOS.
// Always EFI_MEDIA_CHANGED.
EFI_STATUS SyncFbswif(EFI_SLEEP_TYPE type);

// Writes `CmosVariable` unless it matches the CMOS in the ranges that matter.
EFI_STATUS BackupCmosToVariable();

}  // namespace qyx::platform_power
