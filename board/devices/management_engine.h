// The management engine behind its first host interface.
#pragma once

#include "board/devices/history.h"
#include "board/devices/pci_config.h"
#include "include/me_host_interface.h"

namespace qyx::board {

// Its fixed client answers the two messages about the flash region. Every other client echoes.
class ManagementEngine {
 public:
  static constexpr uint64_t Bar = 0xFE0D0000;
  static constexpr uint32_t NormalStatus = 0x15;  // Running, and still in manufacturing mode.

  ManagementEngine();

  bool Access(BusAccess& access);

  PciConfig config{{0, heci::PciDevice, 0}, PciConfig::Intel, 0xA0E0};
  uint8_t depth = 32;  // Of both buffers, in DWORDs.
  bool ready = true;
  bool survivesReset = true;
  bool takesPackets = true;
  bool replies = true;
  uint32_t unlockObjection = 0;  // The answer to the query.
  bool obeysUnlockRequest = true;

  History<uint32_t, 16> packetHeaders;
  History<uint32_t, 16> messages;  // The first DWORD of each.
  uint32_t resetCount = 0;

 private:
  using Dwords = std::array<uint32_t, 512>;

  uint32_t Read(uint64_t offset);
  void Write(uint64_t offset, uint32_t value);
  void TakePacket();
  void OnMessage(uint32_t header);
  void Reply(uint32_t header, size_t length);

  bool hostIsResetting_ = false;
  Dwords written_{};
  size_t writtenCount_ = 0;
  Dwords message_{};
  size_t messageLength_ = 0;  // In bytes.
  Dwords reply_{};
  size_t replyCount_ = 0;
  size_t replyRead_ = 0;
};

}  // namespace qyx::board
