// The flash as the commands reach it, through `FlashAccessProtocol`.
#pragma once

#include "include/flash_access.h"
#include "platform/runtime/bytes.h"

namespace qyx::tool_interface {

// How often an erase or a write is tried.
inline constexpr unsigned FlashAttempts = 100;

// Addresses are in the tools' form. Everything answers EFI_NOT_FOUND until the protocol is there.
class Flash {
 public:
  // Reads the descriptor once, because the operating system can move the controller's registers.
  void Start();

  // Every call asks for it first.
  Result<FlashAccessProtocol*> Protocol() {
    return protocol_ != nullptr ? Result<FlashAccessProtocol*>{protocol_} : Locate();
  }

  // All components together. They end at 4 GB.
  AddressRange Range() const;
  uint32_t SecondComponentSize() const { return secondComponentSize_; }

  // For an address of the flash device map or of a hand-off block.
  uint64_t ToolAddress(uint64_t address);
  // A region of the flash device map.
  AddressRange ToolRange(AddressRange region) { return {ToolAddress(region.base), region.size}; }

  // A read that comes out short is a failure.
  EFI_STATUS Read(uint64_t address, uint64_t offset, MutableByteSpan bytes);
  EFI_STATUS Erase(AddressRange range);
  EFI_STATUS Write(uint64_t address, ByteSpan bytes);

  void DisableAccess();

 private:
  Result<FlashAccessProtocol*> Locate();

  FlashAccessProtocol* protocol_ = nullptr;
  uint64_t size_ = 0;
  uint32_t secondComponentSize_ = 0;
};

}  // namespace qyx::tool_interface
