// A USB4 retimer, as its sideband registers show it. It insists on the order of its opcodes.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "include/lane_sideband.h"
#include "platform/runtime/bits.h"
#include "platform/uefi/base.h"

namespace qyx::board {

// Starts with firmware 2.07.
class Retimer {
 public:
  enum Register : uint8_t { Opcode = 8, Metadata = 9, Data = 18 };
  static constexpr size_t BlockDwords = 16;

  struct Nvm {
    std::span<const uint8_t> Content() const { return {bytes.data(), size}; }

    size_t size = 0;
    std::array<uint8_t, 512 * KiB> bytes{};
  };

  // The retimer does not run `opcode`, and gives `answer`. The opcode itself means "still busy".
  struct Fault {
    Signature opcode = 0;
    Signature answer = sideband::AnswerError;
    size_t spared = 0;  // So many runs succeed first.
  };

  Retimer();

  void SetPower(bool on) { link_ = {.powered = on}; }
  bool IsPowered() const { return link_.powered; }
  void Enumerate() { link_.enumerated = link_.powered; }

  // False, or nothing, when the retimer does not respond.
  bool Write(uint8_t number, std::span<const uint32_t> dwords);
  std::optional<uint32_t> Read(uint8_t number);

  Nvm active;
  size_t blockWrites = 0;
  size_t violations = 0;  // Opcodes out of order, and registers that do not exist.
  size_t busyReads = 0;   // How often each opcode reads as still running.
  Fault fault;

 private:
  // All that a loss of power forgets.
  struct Link {
    bool powered = false;
    bool enumerated = false;
    bool transmitterOn = false;
    bool offsetSet = false;
    Signature opcode = 0;
    Signature answer = 0;
    size_t busyReadsLeft = 0;
    uint32_t metadata = 0;
    std::array<uint32_t, BlockDwords> data{};
    size_t dataDwords = 0;  // Written, and not yet used.
  };

  Signature Run(Signature opcode);
  bool RunNvmOpcode(sideband::Opcode opcode);
  bool WriteBlock();

  Link link_;
  Nvm staged_;
};

}  // namespace qyx::board
