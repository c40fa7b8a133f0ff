// FlashAccessProtocol on our own flash libraries, in DXE and in SMM.
#pragma once

#include "include/flash_access.h"
#include "platform/runtime/guard.h"

namespace qyx::board {

// The tools' form of an address is its place in the flash as mapped below 4 GB, so the descriptor
// and the ME region lie below the BIOS region. `AccessEnable` is kept for the tools and guards
// nothing. Needs the `PchSpi` of its phase.
class FlashAccess : public FlashAccessProtocol, Pinned {
 public:
  FlashAccess();

  EFI_STATUS Start();

 private:
  EFI_STATUS GetFlashInfo(FlashDeviceContext* context);
  EFI_STATUS Read(size_t address, size_t offset, size_t* size, void* buffer);
  EFI_STATUS Write(size_t address, size_t* size, const void* buffer);
  EFI_STATUS Erase(size_t address, size_t* size);
  EFI_STATUS GetRegionTable(SpiRegionTable* table);
  EFI_STATUS GetComponentCount(uint8_t* count);
  EFI_STATUS ConvertAddress(size_t address, uint32_t* converted);

  uint8_t accessEnable_ = 0;
  // Read at the start, as the shipped drivers read the descriptor: inside an SMI the controller's
  // registers lie wherever the operating system has moved them.
  uint8_t componentCount_ = 0;
};

}  // namespace qyx::board
