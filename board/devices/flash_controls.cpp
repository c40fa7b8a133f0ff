#include "board/devices/flash_controls.h"

#include "board/devices/plain_register.h"
#include "include/bios_guard.h"
#include "include/power_registers.h"

namespace qyx::board {

bool BiosGuardRegisters::Access(BusAccess& access) {
  if (access.space != BusSpace::Msr)
    return false;
  return AccessPlainRegister(access, BusSpace::Msr, BiosGuardSupported.index, platformInfo) ||
         AccessPlainRegister(access, BusSpace::Msr, BiosGuardEnabled.index, control) ||
         AccessPlainRegister(access, BusSpace::Msr, BiosGuardResultMsr, result);
}

bool PamRegisters::Access(BusAccess& access) {
  constexpr uint32_t FirstAddress = PciConfigEnable | FirstPamRegister;
  if (access.space == BusSpace::Port && access.address == PciConfigAddressPort &&
      access.IsWrite()) {
    selected_ = (access.value - FirstAddress) / 4;
    return selected_ < dwords.size();
  }
  return selected_ < dwords.size() &&
         AccessPlainRegister(access, BusSpace::Port, PciConfigDataPort, dwords[selected_]);
}

bool Hpet::Access(BusAccess& access) {
  if (!AccessPlainRegister(access, BusSpace::Memory, HpetMainCounter, counter))
    return AccessPlainRegister(access, BusSpace::Memory, HpetConfiguration, configuration);
  if ((configuration & HpetEnable) != 0)
    counter += ticksPerRead;
  return true;
}

FlashControls::FlashControls() {
  constexpr uint16_t MassStorageAhci = 0x0106;
  sata.Set(SataSubClass, MassStorageAhci);
  sata.Set(SataPortEnables, uint16_t{0b11});
}

bool FlashControls::Access(BusAccess& access) {
  return biosGuard.Access(access) || pam.Access(access) || sata.Access(access) ||
         AccessPlainRegister(access, BusSpace::Memory, ExtendedTestMode3.Address(),
                             extendedTestMode3);
}

}  // namespace qyx::board
