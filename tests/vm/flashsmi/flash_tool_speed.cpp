// The cost of tool calls, against an SMI that does nothing. The script makes the time stamp counter
// count instructions.
#include <cstring>

#include "tests/vm/flashsmi/timed_calls.h"

namespace qyx::test {
namespace {

constexpr uint64_t TicksPerInstruction = 64;

// The least of a few runs, which leaves out whatever only the first one does.
uint64_t CountInstructions(auto action) {
  const InterruptsDisabled quiet;
  uint64_t least = UINT64_MAX;
  for (int run = 0; run < 5; ++run) {
    const uint64_t start = ReadTsc();
    action();
    least = std::min(least, ReadTsc() - start);
  }
  return least / TicksPerInstruction;
}

uint64_t CountSmi(uint8_t value) {
  return CountInstructions([value] { RaiseProbeSmi(value); });
}

}  // namespace

EFI_STATUS RunChecks() {
  const SmiRegisters transfer = PrepareTimedRead();
  const uint64_t buffer = transfer.rsi;

  const uint64_t empty = CountSmi(EmptySwSmi);
  const uint64_t registersOnly = CountSmi(RegistersOnlySwSmi);
  const uint64_t query = CountInstructions([] { CallTool(ToolCommand::GetBuffers); });
  const uint64_t copy = CountInstructions(
      [&] { memcpy(PointerTo(buffer + TimedReadSize), PointerTo(buffer), TimedReadSize); });
  const uint64_t read = CountInstructions([&] { ReadFlash(transfer); });

  Log("Instructions: empty SMI %ld, with five register accesses %ld, 64 KB copy %ld", empty,
      registersOnly, copy);
  // The second figure is the cost of the host's save-state service, without any work of ours; the
  // third is what the driver adds to that. These count the board's models of its devices too, so
  // the goal for command 0x83 is held by flash_tool_profile.py, which counts them apart and tells
  // where the rest goes.
  Log("Figure: Command 0x83 timed, with the board's models, percent of an empty SMI = %ld",
      100 * query / empty);
  Log("Figure: Five register accesses alone, percent of an empty SMI = %ld",
      100 * registersOnly / empty);
  Log("Figure: Command 0x83 beyond those accesses, percent of an empty SMI = %ld",
      100 * (query - registersOnly) / empty);
  Log("Figure: 64 KB flash read, percent of an empty SMI and a copy = %ld, at most 150",
      100 * read / (empty + copy));
  Check(100 * read <= 150 * (empty + copy));
  return EFI_SUCCESS;
}

}  // namespace qyx::test
