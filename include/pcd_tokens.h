// The platform's dynamic PCDs: their token spaces, and the tokens that the libraries use. A driver
// declares its own tokens the same way.
#pragma once

#include "platform/runtime/pcd.h"

namespace qyx {

inline constexpr EFI_GUID SystemPcdTokenSpace = "c51f1883-df00-4f6a-08a0-369f6098fdaf"_guid;
inline constexpr EFI_GUID KernelPcdTokenSpace = "8a8e89f8-1403-41f5-94ac-7d11821fdd20"_guid;
inline constexpr EFI_GUID LibraryPcdTokenSpace = "42f13d3d-feb6-4083-8d44-18b0867399a0"_guid;
inline constexpr EFI_GUID ChipsetPcdTokenSpace = "ffd4675e-ff47-46d9-ac24-8b331f937737"_guid;
inline constexpr EFI_GUID PlatformPcdTokenSpace = "72d1fff7-a42a-4219-b995-5a67536ea42a"_guid;
inline constexpr EFI_GUID gEfiMdeModulePkgTokenSpaceGuid =
    "a1aff049-fdeb-442a-b320-13ab4cb72bbc"_guid;

// Each known flash part has a pointer token in these four, numbered by its device id. They hold its
// `FlashPartRecord`, its command block and its two names.
inline constexpr EFI_GUID FlashDeviceTokenSpace = "cbdef572-719d-426e-8a43-75ae913cffb2"_guid;
inline constexpr EFI_GUID FlashDeviceCommandTokenSpace =
    "ec17a54e-fec1-431b-ad9c-b4f0bc6e2e56"_guid;
inline constexpr EFI_GUID FlashDeviceNameTokenSpace = "2f779836-610c-4615-a462-54e73ef16192"_guid;
inline constexpr EFI_GUID FlashDeviceName2TokenSpace = "e9a68f2a-13f1-4505-b6a1-e182188ac49a"_guid;

// The whole flash device map.
inline constexpr Pcd<ByteSpan> FlashDeviceMapPcd{SystemPcdTokenSpace, 0x30000017};
// The id of the flash part that was found last; 0 before the first detection.
inline constexpr Pcd<uint32_t> DetectedFlashDevicePcd{FlashDeviceTokenSpace, 0x20000001};
// Where the flash descriptor puts the BIOS region in memory. Set by the SPI flash library.
inline constexpr Pcd<uint32_t> FlashBasePcd{ChipsetPcdTokenSpace, 0x101026};
// While false, the embedded controller is left alone.
inline constexpr Pcd<bool> EcAccessPcd{LibraryPcdTokenSpace, 0x18656014};

}  // namespace qyx
