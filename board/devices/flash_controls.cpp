#include "board/devices/flash_controls.h"

#include "board/devices/plain_register.h"

namespace qyx::board {

bool BiosGuardRegisters::Access(BusAccess& access) {
  if (access.space != BusSpace::Msr)
    return false;
  return AccessPlainRegister(access, BusSpace::Msr, 0xCE, platformInfo) ||
         AccessPlainRegister(access, BusSpace::Msr, 0x110, control) ||
         AccessPlainRegister(access, BusSpace::Msr, 0x115, result);
}

bool PamRegisters::Access(BusAccess& access) {
  constexpr uint16_t AddressPort = 0xCF8;
  constexpr uint16_t DataPort = 0xCFC;
  constexpr uint32_t FirstAddress = 0x80000080;
  if (access.space == BusSpace::Port && access.address == AddressPort && access.IsWrite()) {
    selected_ = (access.value - FirstAddress) / 4;
    return selected_ < dwords.size();
  }
  return selected_ < dwords.size() &&
         AccessPlainRegister(access, BusSpace::Port, DataPort, dwords[selected_]);
}

bool Hpet::Access(BusAccess& access) {
  constexpr uint64_t Base = 0xFED00000;
  if (!AccessPlainRegister(access, BusSpace::Memory, Base + 0xF0, counter))
    return AccessPlainRegister(access, BusSpace::Memory, Base + 0x10, configuration);
  if ((configuration & Bit(0)) != 0)
    counter += ticksPerRead;
  return true;
}

FlashControls::FlashControls() {
  constexpr uint16_t MassStorageAhci = 0x0106;
  sata.Set(SataSubClass, MassStorageAhci);
  sata.Set(SataPortEnables, uint16_t{0b11});
}

bool FlashControls::Access(BusAccess& access) {
  constexpr uint64_t ExtendedTestMode3Address = 0xFE001048;
  return biosGuard.Access(access) || pam.Access(access) || sata.Access(access) ||
         AccessPlainRegister(access, BusSpace::Memory, ExtendedTestMode3Address, extendedTestMode3);
}

}  // namespace qyx::board
