// The logos, positions and texts before the OEM service has had its say.
#pragma once

#include "boot/logo_policy/settings.h"

namespace qyx::logo {

enum class DefaultStrings : uint8_t { None, TwoLines, FourLines };

BadgingTables DefaultTables(DefaultStrings strings);

}  // namespace qyx::logo
