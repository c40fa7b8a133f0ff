// Hand-off blocks (PI 1.7): what the early boot phase tells DXE.
#pragma once

#include "platform/uefi/boot_services.h"

// Names the list in the configuration table.
inline constexpr EFI_GUID HOB_LIST_GUID = "7739f24c-93d7-11d4-9a3a-0090273fc14d"_guid;

inline constexpr uint16_t EFI_HOB_TYPE_HANDOFF = 0x0001;
inline constexpr uint16_t EFI_HOB_TYPE_MEMORY_ALLOCATION = 0x0002;
inline constexpr uint16_t EFI_HOB_TYPE_RESOURCE_DESCRIPTOR = 0x0003;
inline constexpr uint16_t EFI_HOB_TYPE_GUID_EXTENSION = 0x0004;
inline constexpr uint16_t EFI_HOB_TYPE_FV = 0x0005;
inline constexpr uint16_t EFI_HOB_TYPE_CPU = 0x0006;
inline constexpr uint16_t EFI_HOB_TYPE_UEFI_CAPSULE = 0x000B;
// Such a block holds nothing of use, but its HobLength still counts, so a walk steps over it.
inline constexpr uint16_t EFI_HOB_TYPE_UNUSED = 0xFFFE;
// Ends the walk. The list has no count, so a reader that misses this block runs on into unrelated
// memory.
inline constexpr uint16_t EFI_HOB_TYPE_END_OF_HOB_LIST = 0xFFFF;

struct EFI_HOB_GENERIC_HEADER {
  uint16_t HobType;
  // Covers header, data and padding, and leads to the next block. A GUID block with 20 bytes of
  // data has 24 + 24 = 48. A length of 0 would keep a walk on the same block for good.
  uint16_t HobLength;
  uint32_t Reserved;
};

// The values have gaps, from 0x07 to 0x10 and from 0x12 to 0x20, so they do not suit a dense
// table.
enum EFI_BOOT_MODE : uint32_t {
  BOOT_WITH_FULL_CONFIGURATION = 0x00,
  BOOT_WITH_MINIMAL_CONFIGURATION = 0x01,
  BOOT_ASSUMING_NO_CONFIGURATION_CHANGES = 0x02,
  BOOT_WITH_FULL_CONFIGURATION_PLUS_DIAGNOSTICS = 0x03,
  BOOT_WITH_DEFAULT_SETTINGS = 0x04,
  BOOT_ON_S4_RESUME = 0x05,
  BOOT_ON_S5_RESUME = 0x06,
  BOOT_WITH_MFG_MODE_SETTINGS = 0x07,
  BOOT_ON_S2_RESUME = 0x10,
  BOOT_ON_S3_RESUME = 0x11,
  BOOT_ON_FLASH_UPDATE = 0x12,
  BOOT_IN_RECOVERY_MODE = 0x20,
};

// The first block of the list.
struct EFI_HOB_HANDOFF_INFO_TABLE {
  EFI_HOB_GENERIC_HEADER Header;
  uint32_t Version;
  EFI_BOOT_MODE BootMode;
  EFI_PHYSICAL_ADDRESS EfiMemoryTop;
  EFI_PHYSICAL_ADDRESS EfiMemoryBottom;
  // Free memory lies between this address and EfiFreeMemoryBottom.
  EFI_PHYSICAL_ADDRESS EfiFreeMemoryTop;
  EFI_PHYSICAL_ADDRESS EfiFreeMemoryBottom;
  EFI_PHYSICAL_ADDRESS EfiEndOfHobList;
};
static_assert(sizeof(EFI_HOB_HANDOFF_INFO_TABLE) == 56);

inline constexpr uint32_t EFI_RESOURCE_SYSTEM_MEMORY = 0;
inline constexpr uint32_t EFI_RESOURCE_MEMORY_MAPPED_IO = 1;
inline constexpr uint32_t EFI_RESOURCE_IO = 2;
inline constexpr uint32_t EFI_RESOURCE_FIRMWARE_DEVICE = 3;
inline constexpr uint32_t EFI_RESOURCE_MEMORY_MAPPED_IO_PORT = 4;
inline constexpr uint32_t EFI_RESOURCE_MEMORY_RESERVED = 5;

struct EFI_HOB_RESOURCE_DESCRIPTOR {
  EFI_HOB_GENERIC_HEADER Header;
  EFI_GUID Owner;
  uint32_t ResourceType;
  uint32_t ResourceAttribute;
  EFI_PHYSICAL_ADDRESS PhysicalStart;
  uint64_t ResourceLength;
};
static_assert(sizeof(EFI_HOB_RESOURCE_DESCRIPTOR) == 48);

// The data follow, padded to a multiple of 8 bytes.
struct EFI_HOB_GUID_TYPE {
  EFI_HOB_GENERIC_HEADER Header;
  // Decides how the data are read. HobLength - 24 may include padding, so it is an upper bound and
  // not the exact size of the data.
  EFI_GUID Name;
};
static_assert(sizeof(EFI_HOB_GUID_TYPE) == 24);

struct EFI_HOB_UEFI_CAPSULE {
  EFI_HOB_GENERIC_HEADER Header;
  EFI_PHYSICAL_ADDRESS BaseAddress;
  // Size of the capsule at BaseAddress, which lies outside this block. HobLength covers the block
  // alone.
  uint64_t Length;
};
