// Files in the firmware volumes.
#pragma once

#include "platform/runtime/bytes.h"
#include "platform/uefi/firmware_volume.h"

namespace qyx {

// The first volume that holds the file.
Result<EFI_FIRMWARE_VOLUME2_PROTOCOL*> FindProtocolWithFile(const EFI_GUID& file);

// The content of one section of the file, from the first volume that holds the file.
Result<Bytes> ReadFirmwareSection(const EFI_GUID& file, EFI_SECTION_TYPE type = EFI_SECTION_RAW,
                                  size_t instance = 0);

}  // namespace qyx
