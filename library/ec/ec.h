// EcLibrary: the embedded controller and the keyboard controller.
//
// A controller that does not respond gives EFI_DEVICE_ERROR after about a second. While
// `EcAccessPcd` is false everything here answers EFI_UNSUPPORTED without touching a port.
#pragma once

#include <initializer_list>

#include "include/ec_interface.h"
#include "platform/runtime/bytes.h"

namespace qyx {

EFI_STATUS EcLibConstructor();
bool IsEcAccessEnabled();

EFI_STATUS EcWaitInputEmpty(const EcChannel& channel);
EFI_STATUS EcWaitOutputFull(const EcChannel& channel);
// Reads and drops whatever the controller has waiting.
EFI_STATUS EcFlushOutput(const EcChannel& channel);

// Sends the command and its arguments, and then fills `reply`.
EFI_STATUS EcCommand(const EcChannel& channel, uint8_t command,
                     std::initializer_list<uint8_t> arguments = {}, MutableByteSpan reply = {});

Result<uint8_t> EcReadRam(uint8_t offset);
EFI_STATUS EcWriteRam(uint8_t offset, uint8_t value);
// Writes only when the flag changes.
EFI_STATUS EcSetRamFlag8D(bool set);

Result<bool> EcGetAcStatus();
// EFI_DEVICE_ERROR also for capacities that make no sense.
Result<uint8_t> EcGetBatteryPercentage();
// The OEM's default AC service. Always EFI_MEDIA_CHANGED; a failed read leaves `acPresent` alone.
EFI_STATUS OemSvcGetAcStatus(uint8_t& acPresent);

EFI_STATUS EcSetIdle(bool idle);
EFI_STATUS EcChannel2SendB7();
EFI_STATUS EcChannel2SendB8();

// Empties the buffers of all three channels. A channel that fails is logged in the extended CMOS,
// and is no failure of the call.
EFI_STATUS EcDrainAllPorts();
// Drains afterwards.
EFI_STATUS EcSetAcpiMode(bool on);
// Drains before and afterwards.
EFI_STATUS EcDrainAndSetAcpiMode(bool on);

EFI_STATUS KbcDisableKeyboard();

enum class KbcCommandByteStep : uint8_t { Save, Restore };
// Restoring gives EFI_NOT_READY until a save has succeeded.
EFI_STATUS KbcSaveRestoreCommandByte(KbcCommandByteStep step);

// Counts an event in the extended CMOS, where the codes of the first three are kept as well.
// Needs no constructor.
void CmosLogEcError(uint8_t code);

}  // namespace qyx
