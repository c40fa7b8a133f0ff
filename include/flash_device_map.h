// The flash device map: the table, made by the firmware build, that tells where each region lies in
// the flash part. It reaches every driver as the value of `FlashDeviceMapPcd`.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

// The flash is mapped so that it ends at 4 GB.
inline constexpr uint64_t FlashEndAddress = uint64_t{1} << 32;

inline constexpr Signature FlashDeviceMapSignature = "QFDM"_signature;

// The 28 bytes of the header add up to 0 modulo 256.
struct FlashDeviceMapHeader {
  Signature signature;
  uint32_t mapLength;  // Counted from the start of the header.
  uint32_t firstEntryOffset;
  uint32_t entrySize;  // The stride; bytes beyond `FlashDeviceMapEntry` are ignored.
  uint32_t reserved;
  uint64_t flashBase;  // The memory address of offset 0 of the flash.
} PACKED;
static_assert(sizeof(FlashDeviceMapHeader) == 28);

struct FlashDeviceMapEntry {
  // A hidden entry is neither counted nor returned.
  static constexpr uint32_t Hidden = 1 << 1;

  EFI_GUID type;
  EFI_GUID id;  // Tells several regions of one type apart.
  uint64_t offset;
  uint64_t size;
  uint32_t attributes;
} PACKED;
static_assert(sizeof(FlashDeviceMapEntry) == 52);

// Region types.
inline constexpr EFI_GUID VariableStoreRegion = "773c5374-81d1-4d43-b293-f3d74f181d6b"_guid;
inline constexpr EFI_GUID FactoryCopyRegion = "d9ddaca2-0816-48f3-aded-6b71656b248a"_guid;
inline constexpr EFI_GUID FirmwareInfoRegion = "32415dfc-d106-48c7-9eb5-806c114dd107"_guid;
inline constexpr EFI_GUID UpdateMarkerRegion = "b78e15d3-f0a5-4248-8e2f-d3157aef8836"_guid;
inline constexpr EFI_GUID NvStorageExtraRegion = "c8416e04-9934-4079-be9a-39f8d6028498"_guid;
inline constexpr EFI_GUID RomMapType0Region = "e3d76d56-988a-4d6b-8913-64f2df1df6a6"_guid;
inline constexpr EFI_GUID RomMapType1Region = "b49866f8-8cd2-49e4-a16d-b60fbec31c4b"_guid;
inline constexpr EFI_GUID RomMapType3Region = "b5e8e758-a7e6-4c8b-ab85-ff2a959b99ba"_guid;
inline constexpr EFI_GUID RomMapType12Region = "8964fedc-6fe7-4e1e-a55e-ff821d71ffcf"_guid;
inline constexpr EFI_GUID PasswordAreaRegion1 = "f392b582-1f08-4e95-b51d-598b19f6993f"_guid;
inline constexpr EFI_GUID PasswordAreaRegion2 = "fa01652a-4942-417a-ae1c-b8fa2bd31a84"_guid;
inline constexpr EFI_GUID OemDataRegion = "3e2da81c-e401-4b6b-b8a4-5095da690ddd"_guid;

// The ids of the two instances of `RomMapType3Region`.
inline constexpr EFI_GUID RomMapType3Id = "1fd0bace-6f0a-4085-901e-f6210385cb6f"_guid;
inline constexpr EFI_GUID WriteWindowRegionId = "f2a016b6-e814-402e-a395-46d3cf75264a"_guid;

// The ids of the two instances of `FactoryCopyRegion`: the stores of factory variables, and the
// saved copy of the Secure Boot keys.
inline constexpr EFI_GUID FactoryStoresId = {};
inline constexpr EFI_GUID FactoryKeyCopyId = "0000c000-0000-0000-0000-000000000000"_guid;

}  // namespace qyx
