#include "smm/platform_power/options.h"

#include "include/platform_power.h"
#include "include/platform_tables.h"
#include "include/setup_variable.h"

namespace qyx::platform_power {
namespace {

constexpr uint8_t DeviceWithWakePad = 6;
constexpr uint8_t SleepServiceOn = 2;
constexpr uint8_t PegGraphics = 3;

Result<Bytes> ReadPadded(const SetupVariableId& variable) {
  Result<Bytes> stored = ReadVariable(variable);
  if (stored.Status() == EFI_OUT_OF_RESOURCES)
    return EFI_OUT_OF_RESOURCES;
  Bytes bytes = std::move(stored).ValueOr({});
  TRY(bytes.Resize(variable.size));
  return bytes;
}

// Every copy below is padded to its variable's size, so each of its fields can be read.
std::optional<RtcAlarm> S5Alarm(const Bytes& setup) {
  const RtcWakeMode mode = *SetupFields.rtcWakeMode.In(setup);
  if (mode != RtcWakeMode::Daily && mode != RtcWakeMode::Monthly)
    return std::nullopt;
  const WakeTime time = *SetupFields.rtcWakeTime.In(setup);
  RtcAlarm alarm{time.hour, time.minute, time.second};
  if (mode == RtcWakeMode::Monthly)
    alarm.day = *SetupFields.rtcWakeDay.In(setup);
  return alarm;
}

std::optional<uint32_t> WakePad(const Bytes& platform) {
  const uint32_t pad = GetPcd(WakePadPcd).ValueOr(0);
  if (*PlatformSetupFields.wakeDevice.In(platform) != DeviceWithWakePad || pad == 0)
    return std::nullopt;
  return pad;
}

std::optional<uint32_t> SleepServiceArgument(const Bytes& platform) {
  const bool wakeCapable = *PlatformSetupFields.wakeCapable.In(platform) == 1 &&
                           !GetPcd(NoWakeCapabilityPcd).ValueOr(false);
  if (!wakeCapable || !GetPcd(SleepServiceGatePcd).ValueOr(false) ||
      GetPcd(SleepServiceModePcd).ValueOr(0) != SleepServiceOn)
    return std::nullopt;
  return *PlatformSetupFields.sleepServiceArgument.In(platform);
}

}  // namespace

Result<Options> Options::Load() {
  const Bytes setup = TRY(ReadPadded(SetupVariable));
  const Bytes platform = TRY(ReadPadded(PlatformSetupVariable));
  const Bytes pch = TRY(ReadPadded(PchSetupVariable));
  const Bytes systemAgent = TRY(ReadPadded(SaSetupVariable));
  return Options{
      .disablePcieWake = *SetupFields.pcieWake.In(setup) == 0,
      .keepPcieWakeDisable = *PlatformSetupFields.keepPcieWakeDisable.In(platform) != 0,
      .s5Alarm = S5Alarm(setup),
      .alarmInterruptOnS5 = *SetupFields.rtcAlarmOnS5.In(setup) == 1,
      .wakePad = WakePad(platform),
      .gpioWakesFromSleep = GetPcd(SleepGpePcd).ValueOr(false),
      .sleepServiceArgument = SleepServiceArgument(platform),
      .acStatusInNvs = GetPcd(BoardFeaturesPcd).ValueOr(false),
      .endUsbLegacySmis = *SetupFields.usbLegacySmiOff.In(setup) != 0,
      .setPmcBit =
          *PchSetupFields.firstPmcVeto.In(pch) != 1 && *PchSetupFields.secondPmcVeto.In(pch) != 1,
      .hasPegGraphics = *SaSetupFields.pegMode.In(systemAgent) == PegGraphics,
  };
}

}  // namespace qyx::platform_power
