// The hand-off blocks that the earlier boot phase left. They lie in boot-services memory.
#pragma once

#include "platform/runtime/bytes.h"
#include "platform/uefi/hob.h"

namespace qyx {

// The data of the first GUID extension block of that name after skipping `skip` of them.
Result<ByteSpan> FindGuidHob(const EFI_GUID& name, size_t skip = 0);

// BOOT_WITH_FULL_CONFIGURATION when there are no blocks, or the first is not the hand-off block.
EFI_BOOT_MODE GetBootMode();

}  // namespace qyx
