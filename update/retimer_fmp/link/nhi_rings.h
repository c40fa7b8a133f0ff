// One transmit and one receive ring of the Native Host Interface, in a single page of DMA memory.
#pragma once

#include "platform/runtime/guard.h"
#include "platform/uefi/pci_io.h"
#include "update/retimer_fmp/link/control_packet.h"

namespace qyx::retimer {

class NhiRings : Pinned {
 public:
  explicit NhiRings(EFI_PCI_IO_PROTOCOL& nhi) : nhi_(nhi) {}
  ~NhiRings() { TeardownNhiRings(); }

  EFI_STATUS SetupNhiRings();

  // Does not wait for the frame to leave.
  EFI_STATUS SendFrame(Pdf kind, ByteSpan frame);

  // Waits for the next frame of the kind, and drops others on the way. The frame must be exactly as
  // long as `destination`; if that is empty, any length will do and nothing is copied.
  EFI_STATUS ReceiveFrame(Pdf kind, MutableByteSpan destination = {});

  Result<uint32_t> NhiMmioRead(uint32_t offset) const;

 private:
  struct DmaPage;

  EFI_STATUS NhiMmioWrite(uint32_t offset, uint32_t value) const;
  EFI_STATUS MapPage();
  EFI_STATUS StartRings() const;
  EFI_STATUS StopRing(uint32_t options) const;
  void TeardownNhiRings();
  uint64_t DeviceAddressOf(const void* inPage) const;
  Result<uint32_t> WaitUntilDone(size_t slot) const;
  EFI_STATUS Repost(size_t slot);

  EFI_PCI_IO_PROTOCOL& nhi_;
  DmaPage* page_ = nullptr;
  EFI_PHYSICAL_ADDRESS deviceAddress_ = 0;
  std::optional<void*> mapping_;
  bool started_ = false;
};

}  // namespace qyx::retimer
