// The services with which the boot manager keeps BootOrder in the order of the device kinds.
#pragma once

#include "platform/uefi/device_path.h"
#include "platform/uefi/legacy_bios.h"

namespace qyx {

// The kind of a boot option: the device in the low byte, its variant in the high one. A legacy
// device type that has no name here is its own code.
enum class BootTypeCode : uint16_t {
  LegacyFloppy = 0x0001,
  LegacyUsbFloppy = 0x0105,
  LegacyHardDisk = 0x0002,
  LegacyInternalDisk = 0x0102,
  LegacySecondDisk = 0x0202,
  LegacyUsbHardDisk = 0x0205,
  LegacyRemovableUsbDisk = 0x0007,
  LegacyOptical = 0x0003,
  LegacyUsbOptical = 0x0305,
  LegacyUsbDevice = 0x0005,  // A USB disk while its new option is being placed.
  LegacyNetwork = 0x0006,
  LegacyBootEntryVector = 0x0080,

  UefiFloppy = 0xE001,
  UefiHardDisk = 0xE002,
  UefiInternalDisk = 0xE102,
  UefiSecondDisk = 0xE202,
  UefiOptical = 0xE003,
  UefiNetwork = 0xE006,
  UefiUsbFloppy = 0xE105,
  UefiUsbHardDisk = 0xE205,
  UefiUsbOptical = 0xE305,
  UefiRemovableUsbDisk = 0xE705,
  UefiUsbClass = 0xE805,
  UefiUnclassified = 0xE0FF,
  Recovery = 0xE502,

  BbsPath = 0xE0BB,  // The path of a legacy option, which does not tell the device's kind.
  None = 0xFFFF,
};

// The optional data of a legacy boot option.
struct LegacyOptionData {
  BBS_TABLE entry;
  uint16_t bbsIndex;
} PACKED;
static_assert(sizeof(LegacyOptionData) == 71);

// The members work on the caller's array of option numbers, and leave it as it was when they fail.
// An option that cannot be read, or is malformed, has no kind and is never taken out.
struct BootOrderPolicyProtocol {
  static constexpr EFI_GUID Guid = "beb1a081-e34e-46b9-b64d-31951e10051f"_guid;

  static constexpr size_t MaxOptions = 100;
  static constexpr uint8_t UefiSortMode = 2;  // Any other mode sorts by the legacy table.

  // Moves the option at the head of the legacy options to its place among them. The size is in
  // bytes.
  EFI_STATUS(EFIAPI* PlaceNewLegacyOption)(BOOLEAN legacyFirst, size_t reserved,
                                           const BBS_TABLE* entry, uint16_t bbsIndex,
                                           uint16_t* bootOrder, const size_t* bootOrderSize);
  // Where a new UEFI option with that path belongs.
  EFI_STATUS(EFIAPI* FindInsertPosition)(BOOLEAN legacyFirst, const uint16_t* bootOrder,
                                         size_t count, const EFI_DEVICE_PATH_PROTOCOL* newPath,
                                         size_t* index);
  // The first result holds for the rest of the boot: the same options get it again, and another
  // count is EFI_ABORTED.
  EFI_STATUS(EFIAPI* SortBootOrderByType)(uint16_t* bootOrder, size_t count, uint8_t mode);
  EFI_STATUS(EFIAPI* RemoveOptionsOfType)(uint16_t* bootOrder, uint16_t* count, BootTypeCode code);
  EFI_STATUS(EFIAPI* MoveFirstDiskToFront)(uint16_t* bootOrder, size_t count);
  // Orders each pair of neighbouring IPv4 and IPv6 options as `Setup` says.
  EFI_STATUS(EFIAPI* OrderNetworkOptions)(uint16_t* bootOrder, size_t count);
  // Replaces the pool string by one that starts with the label of the device's kind.
  EFI_STATUS(EFIAPI* PrefixLegacyDescription)(char16_t** description, const BBS_TABLE* entry,
                                              uint16_t bbsIndex);
  EFI_STATUS(EFIAPI* RemoveRecoveryOption)(uint16_t* bootOrder, uint16_t* count, BOOLEAN enable);
};
static_assert(sizeof(BootOrderPolicyProtocol) == 64);

}  // namespace qyx
