// What the firmware build stores in `FirmwareInfoRegion` and an update in `UpdateMarkerRegion`.
#pragma once

#include <string_view>

#include "platform/uefi/base.h"

namespace qyx {

struct BcdDate {
  uint8_t year;  // Since 2000.
  uint8_t month;
  uint8_t day;
};

struct BcdTime {
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
};

// Offsets from the start of the region. All strings are ASCII and end with a NUL.
namespace firmware_info {

inline constexpr size_t BuildDateOffset = 6;
inline constexpr size_t BuildTimeOffset = 10;
inline constexpr size_t VersionOffset = 14;
inline constexpr size_t ProductOffset = 39;
inline constexpr size_t CoreVersionOffset = 65;

// From here on each string follows its tag. Those present are in this order, with no gaps.
inline constexpr size_t TaggedAreaOffset = 347;
inline constexpr std::string_view ExtendedVersionTag = "$VEREX";
inline constexpr std::string_view ExtendedProductTag = "$PRODEX";
inline constexpr std::string_view ExtendedCoreVersionTag = "$CCBVEX";

// Followed by a `BcdDate`, anywhere in the tagged area.
inline constexpr std::string_view ReleaseDateTag = "$RDATE";

}  // namespace firmware_info

// Stands at the start of `UpdateMarkerRegion` while an update is in progress.
inline constexpr EFI_GUID UpdateMarker = "eb28d4f6-52be-47d5-badf-dc904a7ae569"_guid;

}  // namespace qyx
