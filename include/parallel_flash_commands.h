// The command sets of the parallel flash parts, as the flash library and the board's model know
// them: JEDEC parts on LPC, and firmware hubs with the Intel command set.
#pragma once

#include "platform/runtime/bits.h"

namespace qyx {

namespace jedec_flash {
// Each follows the two unlock writes.
enum Command : uint8_t {
  EraseSector = 0x30,
  EraseBlock = 0x50,
  PrepareErase = 0x80,
  ReadId = 0x90,
  ProgramByte = 0xA0,
  ReadArray = 0xF0,
};
inline constexpr uint8_t Unlock1 = 0xAA;
inline constexpr uint8_t Unlock2 = 0x55;

// Changes with every read while the part is busy.
inline constexpr uint8_t ToggleBit = Bit(6);
}  // namespace jedec_flash

namespace intel_flash {
enum Command : uint8_t {
  PrepareErase = 0x20,
  ProgramByte = 0x40,
  ClearStatus = 0x50,
  ReadStatus = 0x70,
  ReadId = 0x90,
  ConfirmErase = 0xD0,
  ReadArray = 0xFF,
};

// Of the status.
inline constexpr uint8_t Ready = Bit(7);
inline constexpr uint8_t EraseError = Bit(5);
inline constexpr uint8_t ProgramError = Bit(4);
inline constexpr uint8_t LowSupply = Bit(3);
inline constexpr uint8_t BlockLocked = Bit(1);
}  // namespace intel_flash

}  // namespace qyx
