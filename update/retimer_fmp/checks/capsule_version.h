// The firmware version that a device's capsule carries.
#pragma once

#include "library/capsule/capsule.h"

namespace qyx::retimer {

// 0 for an unknown device, and for a capsule in which no version can be found.
uint32_t GetDeviceCapsuleVersion(const Capsule& capsule);

}  // namespace qyx::retimer
