// Whether the machine's power and the capsule's version allow the update of a device.
#pragma once

#include "library/capsule/capsule.h"
#include "platform/uefi/firmware_management.h"

namespace qyx::retimer {

// Success, too low a battery, no AC power (also when nobody can tell), or too old a version.
LAST_ATTEMPT_STATUS CheckUpdatePreconditions(const Capsule& capsule, uint16_t softwareSmiPort);

// True if the ESRT or else a firmware management instance supports the capsule's version.
bool CheckVersionAgainstLowest(const Capsule& capsule);

}  // namespace qyx::retimer
