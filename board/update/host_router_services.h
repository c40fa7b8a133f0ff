// The protocols through which drivers reach the host router's model: PCI I/O for its function,
// which the emulator's bus does not have, and the retimer's power switch.
#pragma once

#include "board/devices/host_router.h"
#include "include/retimer.h"
#include "platform/uefi/pci_io.h"

namespace qyx::board {

class HostRouterServices : public EFI_PCI_IO_PROTOCOL, public RetimerPowerProtocol {
 public:
  explicit HostRouterServices(HostRouter& router);

  EFI_STATUS Start();

 private:
  template <bool On>
  EFI_STATUS SwitchRetimer(const EFI_GUID* id);

  HostRouter& router_;
};

}  // namespace qyx::board
