// What `PlatformPowerSmm` shares with the rest of the platform. All protocols here are looked for
// in the SMM database only.
#pragma once

#include <array>

#include "include/pcd_tokens.h"
#include "platform/runtime/variable.h"

namespace qyx {

inline constexpr uint8_t ResetSwSmi = 0xFB;
inline constexpr uint8_t GraphicsModeSwSmi = 0x7C;

// The embedded controller has raised an SMI. The data has no payload.
inline constexpr EFI_GUID EcEventWaypoint = "88b6a6d0-073e-428e-adb5-171299149224"_guid;

// Installed without an interface just before `ResetSwSmi` resets.
inline constexpr EFI_GUID ResetNotify = "7bcb9b1a-72f1-4f25-ac36-a954805d40b7"_guid;

// Unless setup option 121 is 2, the driver answers the first by installing the second, and may hold
// the interface of the third.
inline constexpr EFI_GUID Option121Request = "1fa493a8-b360-4205-b8fe-cc83bc57b73a"_guid;
inline constexpr EFI_GUID Option121Answer = "316ee975-902b-4976-a8c5-366ed2736939"_guid;
inline constexpr EFI_GUID Option121Service = "2a82fce6-8bb6-413e-b9eb-45dfc0522df3"_guid;

using PchSmiHandler = void(EFIAPI*)(EFI_HANDLE dispatchHandle);

struct PchSmiDispatchProtocol {
  static constexpr EFI_GUID Guid = "9e71d609-6d24-47fd-b572-6140f8d9c2a4"_guid;

  using Register = EFI_STATUS(EFIAPI*)(PchSmiDispatchProtocol* self, PchSmiHandler handler,
                                       uint64_t* context);

  std::array<void*, 3> unused1;
  Register RegisterDelayedReset;
  std::array<void*, 5> unused2;
  Register RegisterNewCentury;
};
static_assert(offsetof(PchSmiDispatchProtocol, RegisterDelayedReset) == 0x18);
static_assert(offsetof(PchSmiDispatchProtocol, RegisterNewCentury) == 0x48);

struct EcEventDispatchProtocol {
  static constexpr EFI_GUID Guid = "b3c14ff3-bae8-456c-8631-27fe0ceb340c"_guid;

  std::array<void*, 11> unused;
  EFI_STATUS(EFIAPI* RegisterEcEvent)(EcEventDispatchProtocol* self, PchSmiHandler handler,
                                      uint64_t* context);
};
static_assert(offsetof(EcEventDispatchProtocol, RegisterEcEvent) == 0x58);

// The interface of the three optional hooks below.
struct PowerHookProtocol {
  void(EFIAPI* Run)(PowerHookProtocol* self);
};

inline constexpr EFI_GUID PowerButtonHookGuid = "eab4ed49-27cd-4904-ad23-af1a4c818846"_guid;
// Runs when ACPI mode is entered, and again after a state restore.
inline constexpr EFI_GUID AcpiModeHookGuid = "4cd150e9-016b-4e54-bd00-5c86ebe637d6"_guid;
inline constexpr EFI_GUID StateRestoredHookGuid = "067ba958-7d99-461d-9d0c-8c5574a9835b"_guid;

struct HybridGraphicsProtocol {
  static constexpr EFI_GUID Guid = "bb210948-3101-4cef-8d1d-3fe55e6153b4"_guid;

  uint8_t mode;  // The one that the user has chosen, from 1 to 4.
  uint16_t discreteVendorId;
  uint8_t firstState;
  uint8_t secondState;
};

struct HybridGraphicsRecord {
  uint8_t firstState;
  uint8_t discreteBus;
  uint8_t reserved;
  uint8_t secondState;
};
static_assert(sizeof(HybridGraphicsRecord) == 4);

inline constexpr VariableId HybridGraphicsVariable{u"HybridGraphicsVariable",
                                                   "b2b7c21f-1786-4a64-be69-16cef7647331"_guid};
// Four bytes, of which the first is the fast-boot switch.
inline constexpr VariableId FastBootSwitchVariable{u"FBSWIF",
                                                   "d743491e-f484-4952-a87d-8d5dd189b70c"_guid};
// The 128 standard CMOS bytes, and then the 128 extended ones.
inline constexpr VariableId CmosVariable{u"CmosVariable",
                                         "6a0e13e9-57d7-4d5a-bf7a-dc0fdada25a7"_guid};

// The OEM's sleep service runs only with the first true, the second 2 and the third false.
inline constexpr Pcd<bool> SleepServiceGatePcd{PlatformPcdTokenSpace, 0x110};
inline constexpr Pcd<uint8_t> SleepServiceModePcd{PlatformPcdTokenSpace, 0x101015};
inline constexpr Pcd<bool> NoWakeCapabilityPcd{PlatformPcdTokenSpace, 0x101024};
// The pad that wakes from S3; 0 for none.
inline constexpr Pcd<uint32_t> WakePadPcd{PlatformPcdTokenSpace, 0x10020A};
// Lets GPE bit 15 wake from S3 and S4.
inline constexpr Pcd<bool> SleepGpePcd{PlatformPcdTokenSpace, 0x100};

}  // namespace qyx
