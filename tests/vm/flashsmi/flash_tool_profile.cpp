// Makes the calls of the speed benchmark once more, each after a key, so that the script can trace
// each alone.
#include "tests/vm/flashsmi/timed_calls.h"

namespace qyx::test {

EFI_STATUS RunChecks() {
  const SmiRegisters transfer = PrepareTimedRead();
  RaiseProbeSmi(ListImagesSwSmi);

  using Call = void (*)(const SmiRegisters& transfer);
  const std::pair<const char*, Call> calls[] = {
      {"empty", [](const SmiRegisters&) { RaiseProbeSmi(EmptySwSmi); }},
      {"0x83", [](const SmiRegisters&) { CallTool(ToolCommand::GetBuffers); }},
      {"0x14", ReadFlash},
  };
  // Once untraced, so that no traced call is the first of its kind.
  for (const auto& [name, call] : calls)
    call(transfer);
  for (const auto& [name, call] : calls) {
    Log("Next: %a", name);
    WaitForKey();
    call(transfer);
  }
  Log("Next: nothing");
  WaitForKey();
  return EFI_SUCCESS;
}

}  // namespace qyx::test
