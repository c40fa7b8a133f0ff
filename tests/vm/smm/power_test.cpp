// The first boot ends in the driver's reset, and the second in its power-off.
#include <algorithm>

#include "board/backend/shared_devices.h"
#include "board/power/power_events.h"
#include "include/acpi_mode.h"
#include "include/platform_nvs.h"
#include "include/secure_flash.h"
#include "include/setup_variable.h"
#include "library/chipset/chipset.h"
#include "library/chipset/cmos.h"
#include "library/variable/variable.h"
#include "platform/runtime/protocol.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

using board::PowerEvent;

void Raise(auto command) {
  SmiRegisters registers{.rax = static_cast<uint8_t>(command)};
  RaiseSoftwareSmi(SoftwareSmiPort, registers);
}

uint32_t SecondsOfDay(uint8_t hourRegister) {
  const auto read = [](uint8_t index) { return FromBcd(CmosReadStandard(index)); };
  return (read(hourRegister) * 60 + read(hourRegister - 2)) * 60 + read(hourRegister - 4);
}

void CheckAcpiMode(const uint8_t* nvs) {
  board::Devices& devices = board::SharedDevices();
  devices.ec.SetAcPresent(false);
  devices.keyboard.commandByte = 0x65;
  CheckEqual(Pm1Control.Read() & Bit(0), 0);
  Raise(AcpiEnableSwSmi);
  CheckEqual(Pm1Control.Read() & Bit(0), 1);
  CheckEqual(Pm1Enable.Read(), 0x0100);
  CheckEqual(nvs[nvs_offset::AcPresent], 0);
  CheckEqual(devices.xhci.capabilities[board::Xhci::LegacyControl], 0xE010);

  devices.keyboard.commandByte = 0;
  Raise(StateRestoreSwSmi);
  CheckEqual(devices.keyboard.commandByte, 0x65);
  Raise(AcpiDisableSwSmi);
  CheckEqual(Pm1Control.Read() & Bit(0), 0);
}

void CheckSleepStatesAndEvents() {
  board::Devices& devices = board::SharedDevices();
  constexpr uint32_t Day = 24 * 60 * 60;
  const uint32_t now = SecondsOfDay(4);
  devices.post.codes.Clear();
  Raise(PowerEvent::S1);
  Raise(PowerEvent::S3);
  // The clock runs, and the machine may be busy.
  const uint32_t delay = (SecondsOfDay(5) + Day - now) % Day;
  Check(delay >= 3 && delay < 120);

  Raise(PowerEvent::S4);
  CheckEqual(devices.ec.ram[0x8D], 1);
  Raise(PowerEvent::S5);
  CheckEqual(SecondsOfDay(5), (6 * 60 + 30) * 60);
  CheckEqual(Pm1Enable.Read() & Bit(10), Bit(10));
  Check(std::ranges::equal(devices.post.codes.Entries(), std::array{0xA1, 0xA3, 0xA4, 0xA5}));

  devices.gpio.At(0x6A, 0x84) = UINT32_MAX;  // The output locks of the three pads' group.
  Raise(PowerEvent::EcEvent);
  CheckEqual(devices.gpio.At(0x6A, 0x7F0), 1);
  CheckEqual(devices.gpio.At(0x6A, 0x84), UINT32_MAX);
}

EFI_STATUS ChangeSettingsAndReset() {
  CheckEqual(MUST(ReadVariable(SetupCpuFeaturesVariable))[35], 1);
  Bytes setup = MUST(ReadVariable(SetupVariable));
  MUST(WriteAt(setup, SetupFields.rtcWakeMode.offset, std::array<uint8_t, 5>{2, 6, 30, 0, 7}));
  setup[SetupFields.usbLegacySmiOff.offset] = 1;
  setup[SetupFields.fastBootSwitch.offset] = 0;
  MUST(WriteVariable(SetupVariable, NonVolatileRuntimeAccess, setup));
  MUST(WriteVariable(FastBootSwitchVariable, NonVolatileRuntimeAccess, BytesOf(uint32_t{1})));
  Raise(ResetSwSmi);
  return EFI_ABORTED;
}

}  // namespace

EFI_STATUS RunChecks() {
  if (BootNumber() == 1)
    return ChangeSettingsAndReset();

  MUST(WriteVariable(SecureFlashInfoVariable, NonVolatileRuntimeAccess,
                     BytesOf(SecureFlashInfo{.ready = 1})));
  Raise(PowerEvent::S4);
  CheckEqual(MUST(ReadVariable(SetupVariable))[SetupFields.fastBootSwitch.offset], 1);
  board::SharedDevices().ec.ram[0x8D] = 0;

  const uint8_t* nvs = MUST(LocateProtocol<PlatformNvsAreaProtocol>())->area;
  MUST(LeaveFirmware());
  CheckAcpiMode(nvs);
  CheckSleepStatesAndEvents();
  Log("Pressing the power button");
  Raise(PowerEvent::PowerButton);
  Halt();
  return EFI_ABORTED;
}

}  // namespace qyx::test
