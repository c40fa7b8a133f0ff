// The fields of `Setup` that the board's setup pages edit, and their defaults.
#pragma once

#include <array>
#include <utility>

#include "include/setup_variable.h"

namespace qyx::board {

// A field of `SetupFields` that the pages edit, with its default.
struct Setting {
  uint16_t offset;
  uint16_t width = 1;
  uint32_t standard = 0;  // The first bytes of the default. Any further ones are zero.
};

inline constexpr uint16_t OwnerNameLength = qyx::OwnerNameLength;

namespace setting {

constexpr Setting Of(SetupFieldPlace field, uint32_t standard = 0) {
  return {field.offset, field.width, standard};
}

inline constexpr Setting Option101 = Of(SetupFields.option101);
inline constexpr Setting NativeResolution = Of(SetupFields.nativeResolution);
inline constexpr Setting Option121 =
    Of(SetupFields.option121, std::to_underlying(SetupOption121::Standard));
inline constexpr Setting Option125 = Of(SetupFields.option125);
inline constexpr Setting PcieWake = Of(SetupFields.pcieWake);
inline constexpr Setting RtcWakeMode = Of(SetupFields.rtcWakeMode);
inline constexpr Setting RtcWakeTime = Of(SetupFields.rtcWakeTime);
inline constexpr Setting RtcWakeDay = Of(SetupFields.rtcWakeDay, 1);
inline constexpr Setting PowerOnPassword = Of(SetupFields.powerOnPassword);
inline constexpr Setting FlashToolCheck = Of(SetupFields.flashToolCheck, 1);
inline constexpr Setting LegacySwitchFirst = Of(SetupFields.legacySwitchFirst);
inline constexpr Setting LegacySwitchSecond = Of(SetupFields.legacySwitchSecond);
inline constexpr Setting Ipv4First = Of(SetupFields.ipv4First, 1);
inline constexpr Setting UsbLegacySmiOff = Of(SetupFields.usbLegacySmiOff);
inline constexpr Setting RtcAlarmOnS5 = Of(SetupFields.rtcAlarmOnS5);
inline constexpr Setting Language = Of(SetupFields.language);
inline constexpr Setting BootDeviceOrder = Of(SetupFields.bootDeviceOrder, 0x03'02'01);
// An EFI_HII_DATE: the first of January 2024.
inline constexpr Setting PurchaseDate = Of(SetupFields.purchaseDate, 0x01'01'0000 | 2024);
inline constexpr Setting OwnerName = Of(SetupFields.ownerName);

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
