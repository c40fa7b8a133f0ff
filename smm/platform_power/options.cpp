#include "smm/platform_power/options.h"

#include "include/platform_power.h"
#include "include/platform_tables.h"
#include "include/setup_variable.h"

namespace qyx::platform_power {
namespace {

namespace platform_offset {
constexpr size_t KeepPcieWakeDisable = 25;
constexpr size_t WakeDevice = 1294;
constexpr size_t WakeCapable = 1879;
constexpr size_t SleepServiceArgument = 1884;  // UINT32
}  // namespace platform_offset

// In `PchSetup`: either being 1 keeps ACPI mode from setting the PMC's bit.
constexpr size_t FirstPmcVeto = 1536;
constexpr size_t SecondPmcVeto = 1713;
// In `SaSetup`.
constexpr size_t PegMode = 57;

constexpr uint8_t DailyWake = 1;
constexpr uint8_t MonthlyWake = 2;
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

std::optional<RtcAlarm> S5Alarm(const Bytes& setup) {
  using namespace setup_offset;
  if (setup[RtcWakeMode] != DailyWake && setup[RtcWakeMode] != MonthlyWake)
    return std::nullopt;
  RtcAlarm alarm{setup[RtcWakeHour], setup[RtcWakeMinute], setup[RtcWakeSecond]};
  if (setup[RtcWakeMode] == MonthlyWake)
    alarm.day = setup[RtcWakeDay];
  return alarm;
}

std::optional<uint32_t> WakePad(const Bytes& platform) {
  const uint32_t pad = GetPcd(WakePadPcd).ValueOr(0);
  if (platform[platform_offset::WakeDevice] != DeviceWithWakePad || pad == 0)
    return std::nullopt;
  return pad;
}

std::optional<uint32_t> SleepServiceArgument(const Bytes& platform) {
  const bool wakeCapable =
      platform[platform_offset::WakeCapable] == 1 && !GetPcd(NoWakeCapabilityPcd).ValueOr(false);
  if (!wakeCapable || !GetPcd(SleepServiceGatePcd).ValueOr(false) ||
      GetPcd(SleepServiceModePcd).ValueOr(0) != SleepServiceOn)
    return std::nullopt;
  return *ReadAt<uint32_t>(platform, platform_offset::SleepServiceArgument);
}

}  // namespace

Result<Options> Options::Load() {
  const Bytes setup = TRY(ReadPadded(SetupVariable));
  const Bytes platform = TRY(ReadPadded(PlatformSetupVariable));
  const Bytes pch = TRY(ReadPadded(PchSetupVariable));
  const Bytes systemAgent = TRY(ReadPadded(SaSetupVariable));
  return Options{
      .disablePcieWake = setup[setup_offset::PcieWake] == 0,
      .keepPcieWakeDisable = platform[platform_offset::KeepPcieWakeDisable] != 0,
      .s5Alarm = S5Alarm(setup),
      .alarmInterruptOnS5 = setup[setup_offset::RtcAlarmOnS5] == 1,
      .wakePad = WakePad(platform),
      .gpioWakesFromSleep = GetPcd(SleepGpePcd).ValueOr(false),
      .sleepServiceArgument = SleepServiceArgument(platform),
      .acStatusInNvs = GetPcd(BoardFeaturesPcd).ValueOr(false),
      .endUsbLegacySmis = setup[setup_offset::UsbLegacySmiOff] != 0,
      .setPmcBit = pch[FirstPmcVeto] != 1 && pch[SecondPmcVeto] != 1,
      .hasPegGraphics = systemAgent[PegMode] == PegGraphics,
  };
}

}  // namespace qyx::platform_power
