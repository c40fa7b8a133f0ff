// The fields of `Setup` that the board's setup pages edit, and their defaults.
#pragma once

#include <array>

#include "include/setup_variable.h"

namespace qyx::board {

struct Setting {
  uint16_t offset;
  uint16_t width = 1;
  uint32_t standard = 0;  // The first bytes of the default. Any further ones are zero.
};

inline constexpr uint16_t OwnerNameLength = 24;

namespace setting {

inline constexpr Setting Option101{setup_offset::Option101};
inline constexpr Setting NativeResolution{setup_offset::NativeResolution};
inline constexpr Setting Option121{.offset = setup_offset::Option121, .standard = 2};
inline constexpr Setting Option125{.offset = setup_offset::Option125, .width = 2};
inline constexpr Setting PcieWake{setup_offset::PcieWake};
inline constexpr Setting RtcWakeMode{setup_offset::RtcWakeMode};
// Hour, minute and second.
inline constexpr Setting RtcWakeTime{.offset = setup_offset::RtcWakeHour, .width = 3};
inline constexpr Setting RtcWakeDay{.offset = setup_offset::RtcWakeDay, .standard = 1};
inline constexpr Setting PowerOnPassword{setup_offset::PowerOnPassword};
inline constexpr Setting FlashToolCheck{.offset = setup_offset::FlashToolCheck, .standard = 1};
inline constexpr Setting LegacySwitchFirst{setup_offset::LegacySwitchFirst};
inline constexpr Setting LegacySwitchSecond{setup_offset::LegacySwitchSecond};
inline constexpr Setting Ipv4First{.offset = setup_offset::Ipv4First, .standard = 1};
inline constexpr Setting UsbLegacySmiOff{setup_offset::UsbLegacySmiOff};
inline constexpr Setting RtcAlarmOnS5{setup_offset::RtcAlarmOnS5};

// These are the board's own, behind every byte that a shipped driver reads.
inline constexpr Setting Language{1024};  // An index of `forms::Languages`.
inline constexpr Setting BootDeviceOrder{.offset = 1025, .width = 3, .standard = 0x03'02'01};
// An EFI_HII_DATE: the first of January 2024.
inline constexpr Setting PurchaseDate{.offset = 1028, .width = 4, .standard = 0x01'01'0000 | 2024};
inline constexpr Setting OwnerName{.offset = 1032, .width = OwnerNameLength * sizeof(char16_t)};

inline constexpr std::array All = {
    Option101,         NativeResolution,   Option121,    Option125,       PcieWake,
    RtcWakeMode,       RtcWakeTime,        RtcWakeDay,   PowerOnPassword, FlashToolCheck,
    LegacySwitchFirst, LegacySwitchSecond, Ipv4First,    UsbLegacySmiOff, RtcAlarmOnS5,
    Language,          BootDeviceOrder,    PurchaseDate, OwnerName};

}  // namespace setting

using SetupBytes = std::array<uint8_t, SetupVariable.size>;

inline constexpr SetupBytes DefaultSetup = [] {
  SetupBytes bytes{};
  for (const Setting& field : setting::All) {
    for (size_t i = 0; i < field.width && i < sizeof field.standard; ++i)
      bytes[field.offset + i] = static_cast<uint8_t>(field.standard >> 8 * i);
  }
  return bytes;
}();

}  // namespace qyx::board
