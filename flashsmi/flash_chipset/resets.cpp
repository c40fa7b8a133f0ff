#include "flashsmi/flash_chipset/resets.h"

#include "include/power_registers.h"
#include "library/chipset/cmos.h"
#include "platform/hardware/cpu.h"

namespace qyx::flash_chipset {
namespace {

constexpr uint8_t SystemReset = Bit(1);
constexpr uint8_t StartReset = Bit(2);
constexpr uint8_t PowerCycle = Bit(3);

constexpr uint8_t RtcWakeCmosIndex = 0x34;
constexpr uint16_t RtcEvent = Bit(10);
constexpr uint32_t SleepSmiEnable = Bit(4);

}  // namespace

void Reboot(ResetScope scope) {
  WriteBackAndInvalidateCaches();
  if (scope == ResetScope::WithMe)
    ExtendedTestMode3.Or(ResetIsGlobal);
  ResetControl.Write(SystemReset | StartReset);
}

EFI_STATUS EFIAPI ResetByType(ChipsetResetType type) {
  if (type != ChipsetResetType::Hard && type != ChipsetResetType::Soft)
    return EFI_INVALID_PARAMETER;
  const uint8_t kind = type == ChipsetResetType::Hard ? SystemReset : 0;
  ResetControl.Write(kind);
  ResetControl.Write(kind | StartReset);
  Halt();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FullReset() {
  ResetControl.Write(PowerCycle | SystemReset | StartReset);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ShutdownSystem() {
  if (CmosRead8(ExtendedCmos, RtcWakeCmosIndex) != 0) {
    Pm1Status.Write(RtcEvent);
    Pm1Enable.Or(RtcEvent);
  }
  // Or else the chipset would raise an SMI in place of going to sleep.
  SmiEnable.Clear(SleepSmiEnable);
  const uint32_t control = SleepType.With(Pm1Control.Read() & ~SleepEnable, SoftOffSleepType);
  Pm1Control.Write(control);
  Pm1Control.Write(control | SleepEnable);
  return EFI_SUCCESS;
}

}  // namespace qyx::flash_chipset
