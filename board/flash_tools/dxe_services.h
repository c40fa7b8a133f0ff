// What the platform prepares for the flash tools before their drivers start.
#pragma once

#include "board/devices/devices.h"
#include "platform/uefi/base.h"

namespace qyx::board {

inline constexpr uint32_t StagingAreaSize = 256 * KiB;

// Adds the flash map's hand-off blocks, makes an empty staging area with its variable, and installs
// the embedded controller's update.
EFI_STATUS StartFlashToolsDxe(Devices& devices);

}  // namespace qyx::board
