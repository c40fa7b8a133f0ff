// What the driver takes from the setup variables and the PCDs when it is loaded.
#pragma once

#include "platform/runtime/result.h"
#include "smm/platform_power/rtc.h"

namespace qyx::platform_power {

struct Options {
  // What is missing counts as zeros.
  static Result<Options> Load();

  bool disablePcieWake;
  bool keepPcieWakeDisable;
  std::optional<RtcAlarm> s5Alarm;
  bool alarmInterruptOnS5;
  std::optional<uint32_t> wakePad;
  bool gpioWakesFromSleep;
  // Present when the OEM's sleep service is to be called.
  std::optional<uint32_t> sleepServiceArgument;

  bool acStatusInNvs;
  bool endUsbLegacySmis;
  bool setPmcBit;
  bool hasPegGraphics;
};

}  // namespace qyx::platform_power
