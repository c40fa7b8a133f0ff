// The PCDs and firmware files that the ACPI tables and the SMBIOS records are made of. The many
// tokens that are only copied into the NVS area stand in its field map.
#pragma once

#include "include/pcd_tokens.h"

namespace qyx {

inline constexpr Pcd<ByteSpan> AcpiOemIdPcd{gEfiMdeModulePkgTokenSpaceGuid, 0x30001034};
inline constexpr Pcd<uint64_t> AcpiOemTableIdPcd{gEfiMdeModulePkgTokenSpaceGuid, 0x30001035};

// See i2c_device_list.h.
inline constexpr Pcd<ByteSpan> I2cDeviceList{PlatformPcdTokenSpace, 0x5000001A};
// The OEM table id of the stored SSDT to install; 0 for none.
inline constexpr Pcd<uint64_t> StoredSsdtIdPcd{PlatformPcdTokenSpace, 0x100204};
// Turns on a group of NVS fields, and the OEM's board hook.
inline constexpr Pcd<bool> BoardFeaturesPcd{PlatformPcdTokenSpace, 0x10101A};
// A table of the board's, from which two NVS fields are taken.
inline constexpr Pcd<uint32_t> BoardTableAddressPcd{PlatformPcdTokenSpace, 0x111};
inline constexpr Pcd<uint16_t> BoardTableSizePcd{PlatformPcdTokenSpace, 0x112};

// One raw section for each stored SSDT.
inline constexpr EFI_GUID AcpiTableStorageFile = "7e374e25-8e01-4fee-87f2-390c23c606cd"_guid;
inline constexpr EFI_GUID StoredNhltFile = "06adc9b7-837f-47df-ac0c-a0ee18bfad67"_guid;

// Terminated UCS-2.
inline constexpr Pcd<ByteSpan> FirmwareVersionPcd{gEfiMdeModulePkgTokenSpaceGuid, 0x10052};
inline constexpr Pcd<ByteSpan> FirmwareReleaseDatePcd{gEfiMdeModulePkgTokenSpaceGuid, 0x10053};

// Texts are terminated ASCII.
namespace smbios_pcd {

inline constexpr Pcd<uint8_t> BiosMajorRelease{KernelPcdTokenSpace, 0x30010001};
inline constexpr Pcd<uint8_t> BiosMinorRelease{KernelPcdTokenSpace, 0x30010002};
inline constexpr Pcd<uint8_t> EcMajorRelease{KernelPcdTokenSpace, 0x30010003};
inline constexpr Pcd<uint8_t> EcMinorRelease{KernelPcdTokenSpace, 0x30010004};

inline constexpr Pcd<ByteSpan> SystemProduct{KernelPcdTokenSpace, 0x30010011};
inline constexpr Pcd<ByteSpan> SystemVersion{KernelPcdTokenSpace, 0x30010012};
inline constexpr Pcd<ByteSpan> SystemSerial{KernelPcdTokenSpace, 0x30010013};
inline constexpr Pcd<ByteSpan> SystemUuid{KernelPcdTokenSpace, 0x30010014};  // 16 bytes.
inline constexpr Pcd<ByteSpan> SystemSku{KernelPcdTokenSpace, 0x30010018};
inline constexpr Pcd<ByteSpan> SystemFamily{KernelPcdTokenSpace, 0x10016};

inline constexpr Pcd<ByteSpan> BaseboardProduct{KernelPcdTokenSpace, 0x30010021};
inline constexpr Pcd<ByteSpan> BaseboardVersion{KernelPcdTokenSpace, 0x30010022};
inline constexpr Pcd<ByteSpan> BaseboardSerial{KernelPcdTokenSpace, 0x30010023};
inline constexpr Pcd<ByteSpan> BaseboardAssetTag{KernelPcdTokenSpace, 0x30010024};
inline constexpr Pcd<ByteSpan> BaseboardVersionSuffix{KernelPcdTokenSpace, 0x30010025};

inline constexpr Pcd<ByteSpan> ChassisVersion{KernelPcdTokenSpace, 0x30010031};
inline constexpr Pcd<ByteSpan> ChassisSerial{KernelPcdTokenSpace, 0x30010032};
inline constexpr Pcd<ByteSpan> ChassisAssetTag{KernelPcdTokenSpace, 0x30010033};

// The OEM record, type 0xC8: its two strings, its bytes 8 to 11, and its bytes 14 and 15.
inline constexpr Pcd<ByteSpan> OemRecordName{KernelPcdTokenSpace, 0x30012001};
inline constexpr Pcd<ByteSpan> OemRecordMachineType{KernelPcdTokenSpace, 0x30012002};
inline constexpr Pcd<uint8_t> OemRecordBytes[] = {
    {KernelPcdTokenSpace, 0x30012003}, {KernelPcdTokenSpace, 0x30012004},
    {KernelPcdTokenSpace, 0x30012005}, {KernelPcdTokenSpace, 0x30012006},
    {KernelPcdTokenSpace, 0x30012007}, {KernelPcdTokenSpace, 0x30012008},
};

}  // namespace smbios_pcd
}  // namespace qyx
