// The configuration spaces of the host router, reached with control packets through its NHI.
#pragma once

#include "platform/hardware/pci.h"
#include "update/retimer_fmp/link/nhi_rings.h"

namespace qyx::retimer {

// Nothing is retried at this level, and the headers and CRCs of responses are not looked at.
class HostRouterTransport : Pinned {
 public:
  ~HostRouterTransport() { CloseHostRouterTransport(); }

  // The router's power is forced on for as long as the transport is open.
  EFI_STATUS OpenHostRouterTransport(PciFunction location);
  void CloseHostRouterTransport();

  Result<uint32_t> ReadRouterConfig(ConfigAddress address);
  // From 1 to 16 dwords.
  EFI_STATUS WriteRouterConfig(ConfigAddress address, std::span<const uint32_t> data);

 private:
  EFI_STATUS Connect();

  EFI_PCI_IO_PROTOCOL* nhi_ = nullptr;
  std::optional<NhiRings> rings_;
};

}  // namespace qyx::retimer
