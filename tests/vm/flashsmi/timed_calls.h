// What the speed and the profile applications share: the calls they time, and what they set up.
#pragma once

#include "board/defaults/flash_layout.h"
#include "tests/vm/flashsmi/probe.h"
#include "tests/vm/support/check.h"

namespace qyx::test {

inline constexpr size_t TimedReadSize = 64 * KiB;

inline void RaiseProbeSmi(uint8_t value) {
  SmiRegisters registers{.rax = value};
  RaiseSoftwareSmi(SoftwareSmiPort, registers);
}

// Writes the tool's buffer to the flash, and returns the registers of a read of the same sectors
// into that buffer. Erased sectors would be cheaper to read than real ones.
inline SmiRegisters PrepareTimedRead() {
  const uint64_t buffer = CallTool(ToolCommand::GetBuffers).rcx;
  const SmiRegisters transfer{
      .rcx = TimedReadSize, .rsi = buffer, .rdi = board::flash_layout::RomMapType12.base};
  Check(ToolCallSucceeded(CallTool(ToolCommand::WriteFlash, transfer).rax));
  return transfer;
}

inline void ReadFlash(const SmiRegisters& transfer) {
  Check(ToolCallSucceeded(CallTool(ToolCommand::ReadFlash, transfer).rax));
}

}  // namespace qyx::test
