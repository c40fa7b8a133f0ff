// The setup variables. The platform's setup forms lay them out; the drivers read single fields.
#pragma once

#include "include/variables.h"
#include "platform/uefi/base.h"

namespace qyx {

inline constexpr EFI_GUID SetupVariableGuid = "a04a27f4-df00-4d42-b552-39511302113d"_guid;
inline constexpr EFI_GUID PlatformSetupVariableGuid = "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"_guid;
inline constexpr EFI_GUID SaSetupGuid = "72c5e28c-7783-43a1-8767-fad73fccafa4"_guid;
inline constexpr EFI_GUID MeSetupGuid = "5432122d-d034-49d2-a6de-65a829eb4c74"_guid;
inline constexpr EFI_GUID CpuSetupGuid = "b08f97ff-e6e8-4193-a997-5e9e9b0adb32"_guid;
inline constexpr EFI_GUID PchSetupGuid = "4570b7f1-ade8-4943-8dc3-406472842384"_guid;

// A variable of the family, and its size in bytes.
struct SetupVariableId : VariableId {
  size_t size;
};

inline constexpr SetupVariableId SetupVariable{{u"Setup", SetupVariableGuid}, 1200};
inline constexpr SetupVariableId PlatformSetupVariable{{u"Setup", PlatformSetupVariableGuid}, 2431};
inline constexpr SetupVariableId SaSetupVariable{{u"SaSetup", SaSetupGuid}, 1061};
inline constexpr SetupVariableId MeSetupVariable{{u"MeSetup", MeSetupGuid}, 49};
inline constexpr SetupVariableId CpuSetupVariable{{u"CpuSetup", CpuSetupGuid}, 555};
inline constexpr SetupVariableId PchSetupVariable{{u"PchSetup", PchSetupGuid}, 1734};
inline constexpr SetupVariableId SetupCpuFeaturesVariable{
    {u"SetupCpuFeatures", PlatformSetupVariableGuid}, 47};

// Offsets into `SetupVariable`, of bytes unless noted. Where only a field's effect is known, the
// name tells the effect or the offset.
namespace setup_offset {

inline constexpr size_t Option101 = 101;  // 0 allows the boot manager's connect-all fallback.
inline constexpr size_t NativeResolution = 110;  // 0: 1920 x 1080; else the panel's own resolution.
inline constexpr size_t Option121 = 121;         // See `GetSetupOption121`.
inline constexpr size_t Option125 = 125;         // UINT16; 2 allows the connect-all fallback.
inline constexpr size_t PcieWake = 134;          // 0 disables the wake.
inline constexpr size_t RtcWakeMode = 136;       // 1: daily; 2: on a day of the month.
inline constexpr size_t RtcWakeHour = 137;       // These four are plain numbers, not BCD.
inline constexpr size_t RtcWakeMinute = 138;
inline constexpr size_t RtcWakeSecond = 139;
inline constexpr size_t RtcWakeDay = 140;
inline constexpr size_t PowerOnPassword = 159;     // 2: enabled.
inline constexpr size_t FlashToolCheck = 238;      // 1: the flash tool's check answers 0.
inline constexpr size_t LegacySwitchFirst = 260;   // When both are 1, the logo stays hidden
inline constexpr size_t LegacySwitchSecond = 261;  // until the boot manager is about to boot.
inline constexpr size_t Ipv4First = 262;           // 1: IPv4 boot options go before IPv6 ones.
inline constexpr size_t FastBootSwitch = 296;      // A mirror of `FBSWIF`.
inline constexpr size_t UsbLegacySmiOff = 404;     // Not 0: xHCI legacy SMIs end with ACPI mode.
inline constexpr size_t RtcAlarmOnS5 = 408;
inline constexpr size_t GraphicsMode = 426;

}  // namespace setup_offset

}  // namespace qyx
