#include "board/services/pch_spi.h"

#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::board {
namespace {

EFI_STATUS DeviceStatus(bool succeeded) { return succeeded ? EFI_SUCCESS : EFI_DEVICE_ERROR; }

}  // namespace

PchSpi::PchSpi(Flash& flash)
    : PchSpiProtocol{.FlashWrite = Thunk<&PchSpi::Write>,
                     .FlashErase = Thunk<&PchSpi::Erase>,
                     .FlashReadSfdp = Thunk<&PchSpi::ReadSfdp>,
                     .FlashReadJedecId = Thunk<&PchSpi::ReadJedecId>},
      flash_(flash) {}

EFI_STATUS PchSpi::Start() {
  EFI_HANDLE handle = nullptr;
  return InstallProtocol(handle, InSmm() ? PchSmmSpiProtocol::Guid : PchSpiProtocol::Guid,
                         static_cast<PchSpiProtocol*>(this));
}

EFI_STATUS PchSpi::Write(PchFlashRegion region, uint32_t address, uint32_t count,
                         const uint8_t* data) {
  TRY(CheckRange(region, address, count));
  return DeviceStatus(flash_.cells.Program(address, {data, count}));
}

EFI_STATUS PchSpi::Erase(PchFlashRegion region, uint32_t address, uint32_t count) {
  TRY(CheckRange(region, address, count));
  if (address % NorFlash::SectorSize != 0 || count % NorFlash::SectorSize != 0)
    return EFI_INVALID_PARAMETER;
  return DeviceStatus(flash_.cells.Erase(address, count));
}

EFI_STATUS PchSpi::ReadSfdp(uint8_t component, uint32_t address, uint32_t count, uint8_t* buffer) {
  TRY(CheckComponent(component));
  return DeviceStatus(flash_.spi.ReadSfdp(address, {buffer, count}));
}

EFI_STATUS PchSpi::ReadJedecId(uint8_t component, uint32_t count, uint8_t* buffer) {
  TRY(CheckComponent(component));
  return DeviceStatus(flash_.spi.ReadJedecId({buffer, count}));
}

EFI_STATUS PchSpi::CheckRange(PchFlashRegion region, uint32_t address, uint32_t count) const {
  if (region != PchFlashRegion::WholeFlash || !FitsIn(address, count, NorFlash::Size))
    return EFI_INVALID_PARAMETER;
  return CheckComponent(0);
}

EFI_STATUS PchSpi::CheckComponent(uint8_t component) const {
  return DeviceStatus(flash_.kind == Flash::Kind::Spi && component < flash_.spi.componentCount);
}

}  // namespace qyx::board
