// After a full flash, the stored variables whose factory default has another size are marked as
// deleted, right in the flash, so that the new firmware meets each with the size that it expects.
#pragma once

#include "flashsmi/tool_interface/flash.h"

namespace qyx::tool_interface {

// With the defaults of the platform's SKU where it has its own.
EFI_STATUS DropResizedVariables(Flash& flash, uint64_t skuId);

}  // namespace qyx::tool_interface
