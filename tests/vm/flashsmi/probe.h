// What ToolProbeSmm offers, and how the applications call the tool interface.
#pragma once

#include "include/tool_smi.h"
#include "platform/hardware/cpu.h"

namespace qyx::test {

// Its handler does nothing.
inline constexpr uint8_t EmptySwSmi = 0xD8;

// Its handler only reads and writes the registers that any answer to command 0x83 must.
inline constexpr uint8_t RegistersOnlySwSmi = 0xD9;

// Logs where each SMM image lies: "SMM image <file GUID> at <address>".
inline constexpr uint8_t ListImagesSwSmi = 0xDA;

// Runs the command in EDX, and returns in EDX how many bytes of stack that took.
inline constexpr ToolCommand MeasureStackCommand{0x30};

inline SmiRegisters CallTool(ToolCommand command, SmiRegisters registers = {}) {
  registers.rax = ToolRequest(command);
  registers.rbx = ToolSignature;
  RaiseSoftwareSmi(SoftwareSmiPort, registers);
  return registers;
}

}  // namespace qyx::test
