// The ACPI NVS area: memory that the firmware fills and the platform's ASL code reads.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

// The fields that change after `AcpiConfigDxe` has filled the area.
namespace nvs_offset {
inline constexpr size_t AcPresent = 0x00B;
inline constexpr size_t Ps2MousePresent = 0x21E;
}  // namespace nvs_offset

// Installed by the platform.
struct PlatformNvsAreaProtocol {
  static constexpr EFI_GUID Guid = "c77ae556-40a3-41c0-ace6-71438c60f871"_guid;

  // How far the drivers write into each area.
  static constexpr size_t AreaSize = 0xA96;
  static constexpr size_t SecondAreaSize = 0x0C;

  uint8_t* area;
  uint8_t* secondArea;
};

}  // namespace qyx
