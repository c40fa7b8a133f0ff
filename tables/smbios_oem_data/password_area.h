// The password area: two adjacent flash regions, each starting with an entry, and a trailer at the
// very end. Entries are stored XORed with the trailer's key byte. That hides them from a glance,
// and from nobody who can read the flash.
#pragma once

#include <array>

#include "include/flash_access.h"

namespace qyx::smbios_oem {

inline constexpr size_t MaximumPasswordLength = 16;

// The length, that many bytes, and a byte that makes all of these add up to 0.
using PasswordEntry = std::array<uint8_t, MaximumPasswordLength + 2>;

// Decodes entry 0 or 1, which the caller wipes after use. EFI_UNSUPPORTED without a valid trailer.
EFI_STATUS ReadPasswordEntry(uint32_t which, PasswordEntry& entry);
bool IsPasswordEntryValid(const PasswordEntry& entry);

// Unless the trailer is valid, erases the area and writes a trailer with a new key.
EFI_STATUS EnsurePasswordArea(FlashAccessProtocol& flash);

}  // namespace qyx::smbios_oem
