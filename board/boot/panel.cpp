#include "board/boot/panel.h"

#include "platform/runtime/device_path.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/graphics.h"
#include "platform/uefi/pci_io.h"

namespace qyx::board {
namespace {

class PanelEdid : public EFI_EDID_DISCOVERED_PROTOCOL {
 public:
  explicit PanelEdid(EFI_HANDLE screen)
      : EFI_EDID_DISCOVERED_PROTOCOL{sizeof block_, block_}, screen_(screen) {}

  EFI_STATUS Start() {
    // The emulator's VGA device has it at the start of its registers.
    constexpr uint8_t RegisterBar = 2;
    const DevicePathView path = TRY(DevicePathView::OfHandle(screen_));
    const LocatedDevice adapter = TRY(LocateDevice(EFI_PCI_IO_PROTOCOL::Guid, path));
    auto* pci = TRY(HandleProtocol<EFI_PCI_IO_PROTOCOL>(adapter.handle));
    TRY(pci->Mem.Read(pci, EfiPciIoWidthUint8, RegisterBar, 0, sizeof block_, block_));
    return InstallProtocol<EFI_EDID_DISCOVERED_PROTOCOL>(screen_, *this);
  }

 private:
  EFI_HANDLE screen_;
  uint8_t block_[128] = {};
};

}  // namespace

EFI_STATUS PublishPanelEdid() {
  // The console has a Graphics Output too, with no device behind it.
  for (EFI_HANDLE screen : TRY(LocateHandles<EFI_GRAPHICS_OUTPUT_PROTOCOL>())) {
    if (Succeeded(StartOnce<PanelEdid>(screen)))
      return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

}  // namespace qyx::board
