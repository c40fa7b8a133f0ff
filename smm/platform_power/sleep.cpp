// The last steps before each sleep state. None of them can keep the platform awake.
#include "library/chipset/post_code.h"
#include "smm/platform_power/hybrid_graphics.h"
#include "smm/platform_power/platform_power.h"
#include "smm/platform_power/registers.h"

namespace qyx::platform_power {
namespace {

constexpr uint32_t S1PostCode = 0xA1;
constexpr uint32_t S3PostCode = 0xA3;
constexpr uint32_t S4PostCode = 0xA4;
constexpr uint32_t S5PostCode = 0xA5;

constexpr uint8_t SecureFlashWakeSeconds = 3;

// An input that raises an SCI by its level. As it does not ask for the pad to stay unlocked,
// `SetGpioPadConfig` refuses it, and only the GPE enable takes effect.
constexpr PadConfig WakePadConfig{0x031485A1, 0x00000001};

}  // namespace

template <auto Method>
EFI_STATUS EFIAPI Driver::SleepHandler(EFI_HANDLE, const void*, void*, size_t*) {
  (ImageState<Driver>().*Method)();
  return EFI_SUCCESS;
}

void Driver::RegisterSleepHandlers(const EFI_SMM_SX_DISPATCH2_PROTOCOL& dispatcher) {
  const auto add = [&](EFI_SLEEP_TYPE type, EFI_SMM_HANDLER_ENTRY_POINT2 handler) {
    const EFI_SMM_SX_REGISTER_CONTEXT context{type, SxEntry};
    EFI_HANDLE handle = nullptr;
    (void)dispatcher.Register(&dispatcher, handler, &context, &handle);
  };
  add(SxS1, SleepHandler<&Driver::EnterS1>);
  add(SxS3, SleepHandler<&Driver::EnterS3>);
  add(SxS4, SleepHandler<&Driver::EnterS4>);
  add(SxS5, SleepHandler<&Driver::EnterS5>);
  add(SxS5, SleepHandler<&Driver::FinishS5>);
}

void Driver::EnterS1() {
  ReportPostCode(S1PostCode);
  settings_.oem.enterS1();
}

void Driver::EnterS3() {
  ReportPostCode(S3PostCode);
  PrepareSleep(SxS3);
  ClearPcieWakeDisable();
  ArmWakePad();
  SaveGraphics();
  settings_.oem.enterS3();
  BackupCmos();
  SetGpeBit15();
  (void)ArmSecureFlashWake(SecureFlashWakeSeconds);
}

void Driver::EnterS4() {
  ReportPostCode(S4PostCode);
  PrepareSleep(SxS4);
  SaveGraphics();
  (void)settings_.oem.syncFastBootSwitch(SxS4);
  // Unlike in S5, the clearing has the last word.
  SetPcieWakeDisable();
  BackupCmos();
  ClearPcieWakeDisable();
  SetGpeBit15();
}

void Driver::EnterS5() {
  ReportPostCode(S5PostCode);
  PrepareSleep(SxS5);
  ClearPcieWakeDisable();
  if (options_.s5Alarm)
    SetRtcAlarm(*options_.s5Alarm);
  GpeEnable.Or(PmeWake);
  if (options_.alarmInterruptOnS5)
    EnableAlarmInterrupt();
  (void)settings_.oem.syncFastBootSwitch(SxS5);
  SetPcieWakeDisable();
  BackupCmos();
}

void Driver::FinishS5() { settings_.oem.enterS5(); }

void Driver::PrepareSleep(EFI_SLEEP_TYPE type) {
  if (options_.sleepServiceArgument)
    settings_.oem.prepareSleep(type, *options_.sleepServiceArgument);
}

void Driver::SetPcieWakeDisable() {
  if (options_.disablePcieWake)
    Pm1Enable.Or(PcieWakeDisable);
}

void Driver::ClearPcieWakeDisable() {
  if (!options_.keepPcieWakeDisable)
    Pm1Enable.Clear(PcieWakeDisable);
}

void Driver::SetGpeBit15() {
  if (options_.gpioWakesFromSleep)
    GpeEnableLow.Or(GpioWake);
}

void Driver::ArmWakePad() {
  if (!options_.wakePad)
    return;
  GpeEnable.Or(GpioWake);
  (void)Gpio{settings_.gpio}.SetGpioPadConfig({*options_.wakePad}, WakePadConfig);
}

void Driver::SaveGraphics() {
  if (settings_.hybridGraphics)
    (void)SaveGraphicsState();
}

void Driver::BackupCmos() {
  if (settings_.cmosBackup)
    (void)BackupCmosToVariable();
}

}  // namespace qyx::platform_power
