// The host router's lane adapter 1: its two sideband registers, and the retimer behind them.
#pragma once

#include "board/devices/retimer.h"

namespace qyx::board {

class LaneAdapter {
 public:
  // Transfers with a register of the retimer are lost, and end in an error.
  struct Noise {
    uint8_t number = 0;
    bool onWrites = true;
    std::optional<uint32_t> value;  // Only writes that start with this.
    size_t count = 0;
  };

  // By dword offset in the adapter's configuration space. False or nothing for an unknown register.
  bool Write(uint16_t offset, std::span<const uint32_t> dwords);
  std::optional<uint32_t> Read(uint16_t offset);

  void Reset();
  bool IsOffline() const { return registers_.offline; }

  Retimer retimer;
  size_t busyReads = 0;  // How often each transfer reads as still pending.
  Noise noise;

 private:
  struct Registers {
    uint32_t control = 0;
    std::array<uint32_t, Retimer::BlockDwords> data{};
    size_t busyReadsLeft = 0;
    // The router's own sideband interface.
    uint32_t metadata = 0;
    Signature answer = 0;
    bool offline = false;
  };

  bool Transfer(uint32_t control);
  bool TransferWithRouter(uint8_t number, bool isWrite);
  bool TransferWithRetimer(uint8_t number, bool isWrite, size_t dwords);
  Signature Run(Signature opcode);

  Registers registers_;
};

}  // namespace qyx::board
