// The build settings of SmbiosPnpSmm. The defaults are the shipped build.
#pragma once

#include <span>

#include "platform/uefi/base.h"

namespace qyx::smbios_pnp {

// A general-purpose non-volatile area, in the memory-mapped flash.
struct OemGpnvEntry {
  uint16_t handle;
  uint64_t address;
  uint64_t size;
} PACKED;
static_assert(sizeof(OemGpnvEntry) == 18);

struct Settings {
  static constexpr uint8_t ProvidesEntryPoint2 = 1 << 0;
  static constexpr uint8_t ProvidesEntryPoint3 = 1 << 1;

  uint8_t MajorVersion() const { return smbiosVersion >> 8; }
  uint8_t MinorVersion() const { return smbiosVersion & UINT8_MAX; }
  // Otherwise the functions answer from the 3.x entry point.
  bool UsesEntryPoint2() const {
    return MajorVersion() < 3 || (entryPoints & ProvidesEntryPoint2) != 0;
  }
  bool HasEntryPoint3() const {
    return MajorVersion() >= 3 && (entryPoints & ProvidesEntryPoint3) != 0;
  }

  uint16_t smbiosVersion = 0x0303;
  uint8_t entryPoints = ProvidesEntryPoint2 | ProvidesEntryPoint3;

  // EFI_MEDIA_CHANGED with the OEM's list, which must have fewer than 32 entries. Number the areas
  // from 0 in list order: an area is found only under a handle that is below the list's length and
  // not below the area's own place in the list.
  EFI_STATUS (*oemGpnvAreas)(std::span<const OemGpnvEntry>& areas) =
      [](std::span<const OemGpnvEntry>&) { return EFI_UNSUPPORTED; };
};

}  // namespace qyx::smbios_pnp
