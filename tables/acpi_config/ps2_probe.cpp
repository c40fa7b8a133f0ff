#include "tables/acpi_config/ps2_probe.h"

#include "library/ec/ec.h"
#include "platform/runtime/event.h"

namespace qyx::acpi_config {
namespace {

constexpr Port8 StatusAndCommand = KeyboardControllerChannel.status;
constexpr Port8 Data = KeyboardControllerChannel.data;

// A command of the mouse.
constexpr uint8_t EnableReporting = 0xF4;

// Calls `isDone` with the status byte until it agrees.
EFI_STATUS Poll(size_t limitMicroseconds, auto isDone) {
  constexpr size_t IntervalMicroseconds = 50;
  for (size_t round = 0; round < limitMicroseconds / IntervalMicroseconds; ++round) {
    if (isDone(StatusAndCommand.Read()))
      return EFI_SUCCESS;
    Stall(IntervalMicroseconds);
  }
  return EFI_TIMEOUT;
}

bool DropOutput(uint8_t status) {
  if ((status & OutputBufferFull) == 0)
    return false;
  Data.Read();
  return true;
}

EFI_STATUS KbcWaitInputEmpty() {
  return Poll(50'000, [](uint8_t status) {
    return !DropOutput(status) && (status & InputBufferFull) == 0;
  });
}

EFI_STATUS KbcFlushOutput() {
  return Poll(10'000, [](uint8_t status) { return !DropOutput(status); });
}

EFI_STATUS KbcWaitAuxOutput() {
  constexpr uint8_t AuxOutputFull = OutputBufferFull | OutputFromAux;
  return Poll(5'000, [](uint8_t status) { return (status & AuxOutputFull) == AuxOutputFull; });
}

EFI_STATUS KbcCommand(uint8_t command) {
  TRY(KbcWaitInputEmpty());
  StatusAndCommand.Write(command);
  return KbcWaitInputEmpty();
}

Result<uint8_t> KbcReadAuxByte() {
  TRY(KbcWaitAuxOutput());
  return Data.Read();
}

Result<uint8_t> SendToAuxDevice(uint8_t command) {
  TRY(KbcCommand(ec_command::KbcWriteToAux));
  Data.Write(command);
  return KbcReadAuxByte();
}

EFI_STATUS Ps2AuxCommand(uint8_t command) {
  uint8_t answer = TRY(SendToAuxDevice(command));
  if (answer == AuxResend)
    answer = TRY(SendToAuxDevice(command));
  return answer == AuxAcknowledge ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

}  // namespace

EFI_STATUS ProbePs2AuxDevice() {
  (void)KbcCommand(ec_command::KbcDisableAux);
  // Without a controller the status port reads all ones, so the output never runs dry.
  if (Failed(KbcFlushOutput()))
    return EFI_UNSUPPORTED;
  (void)KbcCommand(ec_command::KbcEnableAux);
  const EFI_STATUS status = Ps2AuxCommand(EnableReporting);
  (void)KbcCommand(ec_command::KbcDisableAux);
  (void)KbcFlushOutput();
  return status;
}

}  // namespace qyx::acpi_config
