// What capsule delivery shares with the boot manager and with firmware management instances.
#pragma once

#include "include/waypoint.h"
#include "platform/runtime/variable.h"
#include "platform/uefi/firmware_management.h"

namespace qyx {

inline constexpr VariableId OsIndicationsVariable{u"OsIndications", EFI_GLOBAL_VARIABLE};

inline constexpr EFI_GUID SystemFirmwareCapsuleGuid = "d7aa3b16-b0b1-4e82-8fda-aefd9ea0df2a"_guid;
// The picture that the operating system wants on the screen during an update.
inline constexpr EFI_GUID WINDOWS_UX_CAPSULE_GUID = "3b8c8162-188c-46a4-aec9-be43f1d65697"_guid;

// The bits of the build setting `capsuleSupportMask`.
inline constexpr uint32_t CapsuleSupportPersist = Bit(2);
inline constexpr uint32_t CapsuleSupportResultVariables = Bit(4);
inline constexpr uint32_t DefaultCapsuleSupportMask = 0x7F;

// As both the image and the size of a CheckImage call, this tells the instance that the capsule
// which it has just accepted could not be stored for the next boot.
inline constexpr uint64_t StagingFailed = 0xFFFFFFFF;

// Where a boot manager with the alternative flow has capsules processed. The data has no payload.
inline constexpr EFI_GUID AltCapsuleWaypoint = "6adc6c22-72e1-410b-a9f2-9ac6ede9fe5e"_guid;
// Progress is about to be drawn. `SkipDefault` leaves the screen to the handler.
inline constexpr EFI_GUID CapsuleProgressWaypoint = "66a9c3a7-69be-435c-8af1-3e1df4099e66"_guid;

struct CapsuleProgressWaypointData {
  WaypointData header{.size = 32};
  EFI_GUID imageType;
  size_t completion;  // In percent.
};
static_assert(sizeof(CapsuleProgressWaypointData) == 32);

// Installed for the length of one SetImage.
struct CapsuleProgressProtocol {
  static constexpr EFI_GUID Guid = "142b9a2a-2e71-486f-80bd-5b7bdac1deec"_guid;

  EFI_FIRMWARE_MANAGEMENT_UPDATE_IMAGE_PROGRESS Progress;
  EFI_GUID imageType;
};
static_assert(sizeof(CapsuleProgressProtocol) == 24);

// A marker without an interface: a UX capsule has been applied in this boot.
inline constexpr EFI_GUID UxCapsuleMarkerProtocol = "e06613cb-c520-447d-9357-3d597a886e10"_guid;

struct FmpCacheEntry {
  EFI_FIRMWARE_MANAGEMENT_PROTOCOL* fmp;  // Null ends the array.
  size_t imageInfoSize;
  uint8_t* descriptors;  // In the pool. Null when the instance gave none.
  uint64_t descriptorCount;
  size_t descriptorSize;
};
static_assert(sizeof(FmpCacheEntry) == 40);

// All firmware management instances. The first image that needs it installs it, and any image may
// replace the array.
struct FmpCacheProtocol {
  static constexpr EFI_GUID Guid = "06c7140f-ff00-4a81-83ab-7f0dbc391d21"_guid;

  uint64_t count;
  FmpCacheEntry* entries;  // In the pool, with an entry of zeros at the end. Null at first.
};
static_assert(sizeof(FmpCacheProtocol) == 16);

}  // namespace qyx
