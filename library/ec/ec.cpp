#include "library/ec/ec.h"

#include <optional>

#include "include/pc_ports.h"
#include "include/pcd_tokens.h"
#include "library/chipset/cmos.h"
#include "library/chipset/timer.h"
#include "platform/runtime/guard.h"

namespace qyx {
namespace {

constexpr uint32_t PollAttempts = 0x10000;
constexpr uint64_t PollIntervalMicroseconds = 15;

// In the extended CMOS: the count, and behind it the first codes.
constexpr uint8_t ExtendedCmosEventLog = 0x60;
constexpr uint8_t LoggedCodes = 3;

struct DrainStep {
  EcChannel channel;
  uint8_t inputStuckCode;
  uint8_t outputStuckCode;
};

constexpr DrainStep DrainSteps[] = {
    {KeyboardControllerChannel, 0x47, 0x48},
    {MainEcChannel, 0x49, 0x4A},
    {SecondEcChannel, 0x4B, 0x4C},
};

struct EcLibrary {
  bool accessEnabled = GetPcd(EcAccessPcd).ValueOr(false);
  std::optional<uint8_t> savedCommandByte;
};

EFI_STATUS CheckAccess() { return IsEcAccessEnabled() ? EFI_SUCCESS : EFI_UNSUPPORTED; }

EFI_STATUS PollUntil(auto isDone) {
  TRY(CheckAccess());
  for (uint32_t attempt = 0; attempt < PollAttempts; ++attempt) {
    if (isDone())
      return EFI_SUCCESS;
    PmTimerStall(PollIntervalMicroseconds);
  }
  return EFI_DEVICE_ERROR;
}

Result<uint8_t> QueryByte(const EcChannel& channel, uint8_t code,
                          std::initializer_list<uint8_t> arguments = {}) {
  uint8_t value = 0;
  TRY(EcCommand(channel, code, arguments, MutableBytesOf(value)));
  return value;
}

Result<uint32_t> ReadCapacity(uint8_t offset) {
  const uint32_t high = TRY(EcReadRam(offset + 1));
  return high << 8 | TRY(EcReadRam(offset));
}

Result<uint8_t> ReadKbcCommandByte() {
  // The keyboard's interrupt handler would take the answer for a key.
  const uint8_t mask = MasterInterruptMask.Read();
  MasterInterruptMask.Write(mask | KeyboardIrq);
  const ScopeExit restoreMask{[mask] { MasterInterruptMask.Write(mask); }};
  return QueryByte(KeyboardControllerChannel, ec_command::KbcReadCommandByte);
}

}  // namespace

EFI_STATUS EcLibConstructor() { return StartOnce<EcLibrary>(); }

bool IsEcAccessEnabled() { return ImageState<EcLibrary>().accessEnabled; }

EFI_STATUS EcWaitInputEmpty(const EcChannel& channel) {
  return PollUntil([&] { return (channel.status.Read() & InputBufferFull) == 0; });
}

EFI_STATUS EcWaitOutputFull(const EcChannel& channel) {
  return PollUntil([&] { return (channel.status.Read() & OutputBufferFull) != 0; });
}

EFI_STATUS EcFlushOutput(const EcChannel& channel) {
  return PollUntil([&] {
    if ((channel.status.Read() & OutputBufferFull) == 0)
      return true;
    channel.data.Read();
    return false;
  });
}

EFI_STATUS EcCommand(const EcChannel& channel, uint8_t command,
                     std::initializer_list<uint8_t> arguments, MutableByteSpan reply) {
  TRY(EcWaitInputEmpty(channel));
  TRY(EcFlushOutput(channel));
  channel.status.Write(command);
  TRY(EcWaitInputEmpty(channel));
  for (const uint8_t argument : arguments) {
    channel.data.Write(argument);
    TRY(EcWaitInputEmpty(channel));
  }
  for (uint8_t& byte : reply) {
    TRY(EcWaitOutputFull(channel));
    byte = channel.data.Read();
  }
  return EFI_SUCCESS;
}

Result<uint8_t> EcReadRam(uint8_t offset) {
  return QueryByte(MainEcChannel, ec_command::ReadRam, {offset});
}

EFI_STATUS EcWriteRam(uint8_t offset, uint8_t value) {
  return EcCommand(MainEcChannel, ec_command::WriteRam, {offset, value});
}

EFI_STATUS EcSetRamFlag8D(bool set) {
  constexpr BitField Flag{0};
  const uint8_t flags = TRY(EcReadRam(ec_ram::PlatformFlags));
  const uint8_t wanted = Flag.With(flags, set);
  return wanted == flags ? EFI_SUCCESS : EcWriteRam(ec_ram::PlatformFlags, wanted);
}

Result<bool> EcGetAcStatus() {
  return (TRY(EcReadRam(ec_ram::PowerStatus)) & ec_ram::AcPresent) != 0;
}

Result<uint8_t> EcGetBatteryPercentage() {
  const uint32_t remaining = TRY(ReadCapacity(ec_ram::RemainingCapacity));
  const uint32_t full = TRY(ReadCapacity(ec_ram::FullCapacity));
  if (full == 0)
    return EFI_DEVICE_ERROR;
  const uint32_t percentage = remaining * 100 / full;
  if (percentage > 100)
    return EFI_DEVICE_ERROR;
  return static_cast<uint8_t>(percentage);
}

EFI_STATUS OemSvcGetAcStatus(uint8_t& acPresent) {
  if (const auto status = EcGetAcStatus(); Succeeded(status))
    acPresent = *status;
  return EFI_MEDIA_CHANGED;
}

EFI_STATUS EcSetIdle(bool idle) {
  return EcCommand(MainEcChannel, ec_command::IdleControl,
                   {idle ? ec_command::IdleOn : ec_command::IdleOff});
}

EFI_STATUS EcChannel2SendB7() {
  return EcCommand(SecondEcChannel, ec_command::SecondChannelControl, {0xB7});
}

EFI_STATUS EcChannel2SendB8() {
  return EcCommand(SecondEcChannel, ec_command::SecondChannelControl, {0xB8});
}

EFI_STATUS EcDrainAllPorts() {
  TRY(CheckAccess());
  for (const DrainStep& step : DrainSteps) {
    if (Failed(EcWaitInputEmpty(step.channel)))
      CmosLogEcError(step.inputStuckCode);
    if (Failed(EcFlushOutput(step.channel)))
      CmosLogEcError(step.outputStuckCode);
  }
  return EFI_SUCCESS;
}

EFI_STATUS EcSetAcpiMode(bool on) {
  const EFI_STATUS status = EcCommand(MainEcChannel, ec_command::AcpiModeControl,
                                      {on ? ec_command::AcpiModeOn : ec_command::AcpiModeOff});
  TRY(EcDrainAllPorts());
  return status;
}

EFI_STATUS EcDrainAndSetAcpiMode(bool on) {
  TRY(EcDrainAllPorts());
  return EcSetAcpiMode(on);
}

EFI_STATUS KbcDisableKeyboard() {
  TRY(EcWaitInputEmpty(KeyboardControllerChannel));
  KeyboardControllerChannel.status.Write(ec_command::KbcDisableKeyboard);
  return EFI_SUCCESS;
}

EFI_STATUS KbcSaveRestoreCommandByte(KbcCommandByteStep step) {
  TRY(CheckAccess());
  std::optional<uint8_t>& saved = ImageState<EcLibrary>().savedCommandByte;
  if (step == KbcCommandByteStep::Save) {
    saved = TRY(ReadKbcCommandByte());
    return EFI_SUCCESS;
  }
  if (!saved)
    return EFI_NOT_READY;
  return EcCommand(KeyboardControllerChannel, ec_command::KbcWriteCommandByte, {*saved});
}

void CmosLogEcError(uint8_t code) {
  const uint8_t count = CmosRead8(ExtendedCmos, ExtendedCmosEventLog) + 1;
  CmosWrite8(ExtendedCmos, ExtendedCmosEventLog, count);
  // After a wrap to 0 the code would land on the count.
  if (count != 0 && count <= LoggedCodes)
    CmosWrite8(ExtendedCmos, ExtendedCmosEventLog + count, code);
}

}  // namespace qyx
