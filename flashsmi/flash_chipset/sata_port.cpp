#include "flashsmi/flash_chipset/sata_port.h"

#include "include/flash_chipset_registers.h"
#include "library/chipset/chipset.h"
#include "library/chipset/timer.h"

namespace qyx::flash_chipset {
namespace {

constexpr Mmio8 SubClass = PchSata.Config8(SataSubClass);
constexpr uint8_t RaidSubClass = 4;
constexpr uint8_t AhciSubClass = 6;
constexpr Mmio16 PortEnables = PchSata.Config16(SataPortEnables);
constexpr size_t SataPortCount = 8;
constexpr uint64_t SataSettleMicroseconds = 400;

}  // namespace

EFI_STATUS EFIAPI SataPortToggle(size_t portIndex) {
  if (portIndex >= SataPortCount)
    return EFI_INVALID_PARAMETER;
  if (const uint8_t subClass = SubClass.Read();
      subClass != RaidSubClass && subClass != AhciSubClass)
    return EFI_DEVICE_ERROR;
  const uint64_t port = uint64_t{1} << portIndex;
  PortEnables.Clear(port);
  PmTimerStall(SataSettleMicroseconds);
  PortEnables.Or(port);
  PmTimerStall(SataSettleMicroseconds);
  return EFI_SUCCESS;
}

}  // namespace qyx::flash_chipset
