// The PCH's GPIO communities, and the sideband bridge through which their locks are written.
#pragma once

#include <array>

#include "board/devices/history.h"
#include "board/devices/pci_config.h"
#include "include/pch_gpio.h"

namespace qyx::board {

// As in the silicon, a write to what is locked, or to a pad of another owner, is silently dropped.
class Gpio {
 public:
  struct Message {
    uint8_t port;
    uint32_t offset;
    uint8_t opcode;
    uint16_t routing;  // SBIRID
    uint32_t data;

    bool operator==(const Message&) const = default;
  };

  bool Access(BusAccess& access, const pch_gpio::Layout& layout);

  // A test's own way in, past ownership and locks.
  uint32_t& At(uint16_t port, uint32_t offset) {
    return communities_[port - FirstPort][offset / sizeof(uint32_t)];
  }

  PciConfig sideband{{0, 31, 1}, PciConfig::Intel, 0xA0A0};
  History<Message, 16> messages;

  struct Faults {
    unsigned failingMessage = 0;  // 1 is the next one.
    uint8_t status = 1;           // What that one ends with.
    bool neverDone = false;
  };
  Faults faults;

 private:
  static constexpr uint16_t FirstPort = 0x69;
  static constexpr uint16_t PortCount = 6;
  static constexpr uint32_t CommunitySize = 4 * KiB;

  static bool Has(uint64_t port, uint64_t offset) {
    return port - FirstPort < PortCount && offset < CommunitySize;
  }

  uint32_t ProtectedBits(const pch_gpio::Group& group, uint32_t offset);
  uint32_t ProtectedConfigBits(const pch_gpio::Group& group, unsigned pad, bool isFirstDword);
  void SendMessage();

  std::array<std::array<uint32_t, CommunitySize / sizeof(uint32_t)>, PortCount> communities_{};
};

}  // namespace qyx::board
