// The OEM's manufacturing data, and the protocols around the SMBIOS records that are made of it.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

// Also the content of `OemDataRegion`. Texts are ASCII, and unterminated when they fill their
// field.
struct OemDataBlock {
  char version[64];  // Of the system and of the chassis.
  uint8_t reserved1[96];
  char serialNumber[32];
  uint8_t reserved2[16];
  uint8_t uuid[16];
  uint8_t reserved3[32];
  char baseboardProduct[64];
  uint8_t reserved4[16];
  char family[64];
  char assetTag[16];
  char baseboardVersion1[16];
  char baseboardVersion2[32];
  char machineType[64];
  uint8_t unused[32];
};
static_assert(sizeof(OemDataBlock) == 560);

enum class OemDataItem : uint16_t {
  Version = 0,
  BaseboardProduct = 1,
  MachineType = 2,
  SerialNumber = 4,
  Uuid = 5,
  Family = 11,
  AssetTag = 12,
  BaseboardVersion1 = 15,
  BaseboardVersion2 = 16,
  Unused = 0x0B00,
};

constexpr EFI_GUID OemDataItemKey(OemDataItem item) {
  EFI_GUID key = "c20e5755-1169-4c56-a48a-9824ab430000"_guid;
  key.Data4[6] = static_cast<uint8_t>(static_cast<uint16_t>(item) >> 8);
  key.Data4[7] = static_cast<uint8_t>(item);
  return key;
}

struct OemDataField {
  OemDataItem item;
  uint16_t offset;
  uint16_t size;
};

// Where each item lies in the block, in the order in which they are read.
#define OEM_DATA_FIELD(item, member) \
  {OemDataItem::item, offsetof(OemDataBlock, member), sizeof(OemDataBlock::member)}
inline constexpr OemDataField OemDataFields[] = {
    OEM_DATA_FIELD(MachineType, machineType),
    OEM_DATA_FIELD(Version, version),
    OEM_DATA_FIELD(Uuid, uuid),
    OEM_DATA_FIELD(Family, family),
    OEM_DATA_FIELD(BaseboardProduct, baseboardProduct),
    OEM_DATA_FIELD(BaseboardVersion1, baseboardVersion1),
    OEM_DATA_FIELD(BaseboardVersion2, baseboardVersion2),
    OEM_DATA_FIELD(SerialNumber, serialNumber),
    OEM_DATA_FIELD(AssetTag, assetTag),
    OEM_DATA_FIELD(Unused, unused),
};
#undef OEM_DATA_FIELD

// Installed by the platform.
struct OemDataReadProtocol {
  static constexpr EFI_GUID Guid = "bfd02359-8dfe-459a-8b69-a73a6bafadc0"_guid;

  // Fills at most `*size` bytes of the item.
  EFI_STATUS(EFIAPI* Read)(OemDataReadProtocol* self, const EFI_GUID* key, size_t* size,
                           void* buffer);
};

// The platform installs these two markers in this order: the data can be read, and the base records
// have been added.
struct OemDataReadyProtocol {
  static constexpr EFI_GUID Guid = "f9d36ac8-2e87-49cb-b987-491a39a2c914"_guid;
};
struct SmbiosReadyProtocol {
  static constexpr EFI_GUID Guid = "c9c83b9b-81e7-4d76-a35f-068bc0cb97ae"_guid;
};

// Installed by `SmbiosOemDataDxe`.
struct SmbiosAddRecordProtocol {
  static constexpr EFI_GUID Guid = "cd9fff70-ecb8-11e4-9373-047d7b99e097"_guid;

  static constexpr uint8_t TokenRecordType = 0x85;   // Takes no data.
  static constexpr uint8_t VendorRecordType = 0xF8;  // Takes `VendorDataSize` bytes.
  static constexpr size_t VendorDataSize = 10;

  EFI_STATUS(EFIAPI* SmbiosAddRecord)(uint8_t type, const void* data, size_t size);
};

}  // namespace qyx
