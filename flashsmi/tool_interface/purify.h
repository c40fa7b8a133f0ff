// What happens to the variables after a full flash, so that the new firmware meets none of the old
// one's that it does not expect.
#pragma once

#include "flashsmi/tool_interface/oem_services.h"

namespace qyx::tool_interface {

// Deletes the variables that are not to be preserved.
EFI_STATUS PurifyVariables(const PurifySettings& settings, OemServices& oem);

}  // namespace qyx::tool_interface
