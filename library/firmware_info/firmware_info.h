// FirmwareInfoLibrary: the dates and names that the firmware build left in `FirmwareInfoRegion`.
#pragma once

#include "include/firmware_info.h"
#include "platform/runtime/bytes.h"

namespace qyx {

enum class FirmwareInfoItem : uint32_t {
  BuildDate = 0,  // "12/31/2021"
  BuildTime = 1,  // "23:59:58"
  Version = 2,
  Product = 3,
  CoreVersion = 4,
  ExtendedVersion = 5,
  ExtendedProduct = 6,
  ExtendedCoreVersion = 7,
  ReleaseDate = 8,  // As the build date.
};

EFI_STATUS FirmwareInfoLibConstructor();

// EFI_NOT_FOUND without the region, and for an item that is absent, unterminated or no valid date.
Result<String> GetFirmwareInfoString(FirmwareInfoItem item);

// Into a buffer. `size` counts characters with the terminator, and becomes the size needed.
EFI_STATUS GetFirmwareInfoString(FirmwareInfoItem item, size_t& size, char16_t* buffer);

// From a copy of the region. Needs no constructor, nor do the functions below.
Result<String> ParseFirmwareInfoString(ByteSpan region, FirmwareInfoItem item);

// At midnight.
EFI_TIME BcdDateToEfiTime(const BcdDate& date);
bool IsValidDayOfMonth(const EFI_TIME& time);
bool IsValidEfiTime(const EFI_TIME& time);

}  // namespace qyx
