// The setup variables. The platform's setup forms lay them out; the drivers read single fields.
//
// Each variable's fields are declared once, in its layout below, and the build refuses a layout
// whose fields overlap or run past the variable's end. A driver reads a field with `In` on a copy
// of the variable, whatever way it came by that copy.
#pragma once

#include <algorithm>
#include <array>
#include <bit>

#include "include/variables.h"
#include "platform/runtime/bytes.h"
#include "platform/uefi/base.h"
#include "platform/uefi/ifr.h"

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

// Where a field lies. Every member of a layout is a `SetupField`, so a layout is an array of these.
struct SetupFieldPlace {
  uint16_t offset;
  uint16_t width;

  constexpr size_t End() const { return size_t{offset} + width; }
};

// A field of `T`, stored little-endian and unaligned.
template <PlainData T>
struct SetupField : SetupFieldPlace {
  using Value = T;

  constexpr explicit SetupField(uint16_t at) : SetupFieldPlace{at, sizeof(T)} {}

  // The field in a copy of its variable. A copy that ends before the field ends gives
  // EFI_INVALID_PARAMETER; whether that means a default is the reader's choice.
  Result<T> In(ByteSpan variable) const { return ReadAt<T>(variable, offset); }
  EFI_STATUS Store(MutableByteSpan variable, T value) const {
    return WriteAt(variable, offset, value);
  }
};

// The places of a layout's fields, in the order declared.
template <typename Layout>
constexpr auto PlacesOf(const Layout& layout) {
  static_assert(
      sizeof(Layout) % sizeof(SetupFieldPlace) == 0 && alignof(Layout) == alignof(SetupFieldPlace),
      "a layout holds nothing but fields");
  return std::bit_cast<std::array<SetupFieldPlace, sizeof(Layout) / sizeof(SetupFieldPlace)>>(
      layout);
}

inline constexpr size_t NoClash = SIZE_MAX;

// The first offset that two fields claim, or that lies past the end of a variable of `size` bytes;
// `NoClash` when there is none. The build checks every layout with it.
template <size_t Count>
constexpr size_t FirstClash(std::array<SetupFieldPlace, Count> places, size_t size) {
  std::ranges::sort(places, {}, &SetupFieldPlace::offset);
  size_t claimedUpTo = 0;
  for (const SetupFieldPlace& place : places) {
    if (place.offset < claimedUpTo)
      return place.offset;
    if (place.End() > size)
      return std::max<size_t>(place.offset, size);
    claimedUpTo = place.End();
  }
  return NoClash;
}

// The runs of bytes that no field of the layout claims.
template <size_t Count>
constexpr auto FreeRuns(std::array<SetupFieldPlace, Count> places, size_t size) {
  std::ranges::sort(places, {}, &SetupFieldPlace::offset);
  struct Runs {
    std::array<SetupFieldPlace, Count + 1> runs{};
    size_t count = 0;
  } free;
  size_t next = 0;
  for (const SetupFieldPlace& place : places) {
    if (place.offset > next)
      free.runs[free.count++] = {static_cast<uint16_t>(next),
                                 static_cast<uint16_t>(place.offset - next)};
    next = std::max(next, place.End());
  }
  if (size > next)
    free.runs[free.count++] = {static_cast<uint16_t>(next), static_cast<uint16_t>(size - next)};
  return free;
}

// Byte 110 of `Setup`, read by the display engine and by the badging driver. Any value but
// `Standard` asks for the panel's own resolution.
enum class ResolutionChoice : uint8_t { Standard = 0, Native = 1 };

constexpr bool WantsNativeResolution(ResolutionChoice choice) {
  return choice != ResolutionChoice::Standard;
}

// Byte 121 of `Setup`, read through `GetSetupOption121` by the boot library, the badging driver
// and the power driver. Only `Standard` has a known meaning: every reader compares with it.
enum class SetupOption121 : uint8_t { Standard = 2 };

// Byte 159 of `Setup`, read by the SMBIOS driver and offered by the board's pages.
enum class PowerOnPassword : uint8_t { Disabled = 0, Enabled = 2 };

// Byte 136 of `Setup`, read by the power driver and offered by the board's pages.
enum class RtcWakeMode : uint8_t { Off = 0, Daily = 1, Monthly = 2 };

// Bytes 137 to 139 of `Setup`: plain numbers, not BCD.
struct WakeTime {
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
};
static_assert(sizeof(WakeTime) == 3);

inline constexpr uint16_t OwnerNameLength = 24;

// The main `Setup` variable. Where only a field's effect is known, the name tells the effect or the
// offset. The fields from `language` on are the board's own, behind every byte a shipped driver
// reads.
struct SetupLayout {
  SetupField<uint8_t> option101{101};  // 0 allows the boot manager's connect-all fallback.
  SetupField<ResolutionChoice> nativeResolution{110};
  SetupField<uint8_t> option121{121};   // See `SetupOption121`.
  SetupField<uint16_t> option125{125};  // 2 allows the connect-all fallback.
  SetupField<uint8_t> pcieWake{134};    // 0 disables the wake.
  SetupField<RtcWakeMode> rtcWakeMode{136};
  SetupField<WakeTime> rtcWakeTime{137};
  SetupField<uint8_t> rtcWakeDay{140};
  SetupField<PowerOnPassword> powerOnPassword{159};
  SetupField<uint8_t> flashToolCheck{238};      // 1: the flash tool's check answers 0.
  SetupField<uint8_t> legacySwitchFirst{260};   // When both are 1, the logo stays hidden
  SetupField<uint8_t> legacySwitchSecond{261};  // until the boot manager is about to boot.
  SetupField<uint8_t> ipv4First{262};           // 1: IPv4 boot options go before IPv6 ones.
  SetupField<uint8_t> fastBootSwitch{296};      // A mirror of `FBSWIF`.
  SetupField<uint8_t> usbLegacySmiOff{404};     // Not 0: xHCI legacy SMIs end with ACPI mode.
  SetupField<uint8_t> rtcAlarmOnS5{408};
  SetupField<uint8_t> graphicsMode{426};
  SetupField<uint8_t> language{1024};  // An index of the board's languages.
  SetupField<std::array<uint8_t, 3>> bootDeviceOrder{1025};
  SetupField<EFI_HII_DATE> purchaseDate{1028};
  SetupField<std::array<char16_t, OwnerNameLength>> ownerName{1032};
};

// The platform's `Setup` variable, as far as drivers read it by name. The ACPI NVS area's map reads
// many more of its bytes, and of the other variables', by number.
struct PlatformSetupLayout {
  SetupField<uint8_t> keepPcieWakeDisable{25};
  SetupField<uint8_t> wakeDevice{1294};  // 6: the device with the wake pad.
  SetupField<uint8_t> wakeCapable{1879};
  SetupField<uint32_t> sleepServiceArgument{1884};
};

struct SaSetupLayout {
  SetupField<uint8_t> pegMode{57};  // 3: graphics on the PEG port.
  SetupField<uint8_t> primaryDisplay{186};
};

struct PchSetupLayout {
  // Either being 1 keeps ACPI mode from setting the PMC's bit.
  SetupField<uint8_t> firstPmcVeto{1536};
  SetupField<uint8_t> secondPmcVeto{1713};
};

// Bytes 35 to 38 of `SetupCpuFeatures`: what the processor tells of its SMM feature bits.
struct SmmFeatureFlags {
  bool any;
  bool bit56;
  bool bit57;
  bool bit59;
};
static_assert(sizeof(SmmFeatureFlags) == 4);

struct SetupCpuFeaturesLayout {
  SetupField<SmmFeatureFlags> smmFeatures{35};
};

inline constexpr SetupLayout SetupFields{};
inline constexpr PlatformSetupLayout PlatformSetupFields{};
inline constexpr SaSetupLayout SaSetupFields{};
inline constexpr PchSetupLayout PchSetupFields{};
inline constexpr SetupCpuFeaturesLayout SetupCpuFeaturesFields{};

static_assert(FirstClash(PlacesOf(SetupFields), SetupVariable.size) == NoClash,
              "two fields of Setup share this byte, or one ends past the variable");
static_assert(FirstClash(PlacesOf(PlatformSetupFields), PlatformSetupVariable.size) == NoClash,
              "two fields of the platform's Setup share this byte, or one ends past the variable");
static_assert(FirstClash(PlacesOf(SaSetupFields), SaSetupVariable.size) == NoClash,
              "two fields of SaSetup share this byte, or one ends past the variable");
static_assert(FirstClash(PlacesOf(PchSetupFields), PchSetupVariable.size) == NoClash,
              "two fields of PchSetup share this byte, or one ends past the variable");
static_assert(FirstClash(PlacesOf(SetupCpuFeaturesFields), SetupCpuFeaturesVariable.size) ==
                  NoClash,
              "two fields of SetupCpuFeatures share this byte, or one ends past the variable");

}  // namespace qyx
