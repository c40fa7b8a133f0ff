// The command interfaces of the parts that are controlled by writes to the flash window.
// Offsets count from the start of the part.
#pragma once

#include "board/devices/nor_flash.h"

namespace qyx::board {

// The JEDEC command set. While busy the part toggles bit 6 with every read and ignores commands.
// It has no error report: a failed operation just leaves the cells as they were.
class LpcFlash {
 public:
  static constexpr uint32_t CommandOffset1 = 0x5555;
  static constexpr uint32_t CommandOffset2 = 0x2AAA;

  uint8_t Read(const NorFlash& cells, uint32_t offset);
  void Write(NorFlash& cells, uint32_t offset, uint8_t value);

  uint16_t id = 0x5BBF;
  uint32_t busyReads = 4;  // How long an operation takes.

 private:
  void RunCommand(NorFlash& cells, uint32_t offset, uint8_t command);

  enum class Mode : uint8_t { Array, Id, Program, Erase };
  Mode mode_ = Mode::Array;
  uint8_t unlockSteps_ = 0;
  uint8_t toggle_ = 0;
  uint32_t busyReadsLeft_ = 0;
};

// The Intel command set. After an operation the part shows its status until told otherwise.
class FwhFlash {
 public:
  uint8_t Read(const NorFlash& cells, uint32_t offset);
  void Write(NorFlash& cells, uint32_t offset, uint8_t value);

  uint16_t id = 0xAC89;
  uint32_t busyReads = 4;  // How long an operation takes.

 private:
  void StartOperation(uint8_t errors);

  enum class Mode : uint8_t { Array, Id, Status, Program, Erase };
  Mode mode_ = Mode::Array;
  uint8_t errors_ = 0;
  uint32_t busyReadsLeft_ = 0;
};

}  // namespace qyx::board
