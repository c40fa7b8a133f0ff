// The boot option "Setup", which the board falls back to when no disk boots.
#pragma once

#include "platform/runtime/bytes.h"

namespace qyx::forms {

// Far above the numbers that boot managers hand out.
inline constexpr uint16_t SetupOptionNumber = 0x5E70;

// A load option for an application in the volume of the running image.
Result<Bytes> MakeFirmwareOption(StringView description, const EFI_GUID& file);

// Points to SetupEntry in the volume of the running image, and goes last in BootOrder.
EFI_STATUS AddSetupBootOption();

}  // namespace qyx::forms
