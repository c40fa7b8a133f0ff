// Recognises a machine of the OEM.
#pragma once

#include "boot/logo_policy/settings.h"

namespace qyx::logo {

// By the firmware class in the ESRT, or by the certificate in the default signature database.
bool IsOemPlatform(const GateSettings& settings);

}  // namespace qyx::logo
