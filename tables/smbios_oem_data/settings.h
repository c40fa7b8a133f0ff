// The build settings and OEM services of SmbiosOemDataDxe.
#pragma once

#include <array>

#include "include/oem_data.h"

namespace qyx::smbios_oem {

// A 1 at a type's index removes all records of that type.
using RemovedTypes = std::array<uint8_t, 255>;

// The default services. The first reads the block through `OemDataReadProtocol`, and answers
// EFI_SUCCESS without that protocol; the second asks the embedded controller.
EFI_STATUS OemSvcReadOemDataBlock(OemDataBlock& block);
EFI_STATUS OemSvcGetEcVersion(uint8_t& major, uint8_t& minor);

struct Settings {
  uint16_t platformType = 139;
  uint8_t chassisType = 0x1F;  // Convertible.

  // The vendor's fields of the BIOS characteristics: bits 48 to 50, and bits 51 to 55.
  uint8_t firstCharacteristic = 2;
  uint8_t secondCharacteristic = 3;

  uint8_t smiCommandPort = 0xB2;      // For the record of type 0xC8.
  uint16_t pciVendorId = 0x4F52;      // For the record of type 0xF8.
  char token[15] = "OrlendOemToken";  // For the record of type 0x85.

  void (*OemPlatformType)(uint16_t& type) = [](uint16_t&) {};

  // These answer EFI_MEDIA_CHANGED when they have filled in their arguments. EFI_UNSUPPORTED from
  // the first asks for the block's copy in the flash.
  EFI_STATUS (*OemReadDataBlock)(OemDataBlock& block) = OemSvcReadOemDataBlock;
  EFI_STATUS (*OemEcVersion)(uint8_t& major, uint8_t& minor) = OemSvcGetEcVersion;
  EFI_STATUS (*OemRemovedTypes)(RemovedTypes& types) = [](RemovedTypes&) {
    return EFI_UNSUPPORTED;
  };
};

}  // namespace qyx::smbios_oem
