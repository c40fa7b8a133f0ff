// Makes the calls of the speed benchmark once more, each after a key, so that the script can trace
// each alone.
#include "board/defaults/flash_layout.h"
#include "tests/vm/flashsmi/probe.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

void RaiseProbeSmi(uint8_t value) {
  SmiRegisters registers{.rax = value};
  RaiseSoftwareSmi(SoftwareSmiPort, registers);
}

}  // namespace

EFI_STATUS RunChecks() {
  const uint64_t buffer = CallTool(ToolCommand::GetBuffers).rcx;
  const SmiRegisters transfer{
      .rcx = 64 * KiB, .rsi = buffer, .rdi = board::flash_layout::RomMapType12.base};
  Check(ToolCallSucceeded(CallTool(ToolCommand::WriteFlash, transfer).rax));
  RaiseProbeSmi(ListImagesSwSmi);

  using Call = void (*)(const SmiRegisters& transfer);
  const std::pair<const char*, Call> calls[] = {
      {"empty", [](const SmiRegisters&) { RaiseProbeSmi(EmptySwSmi); }},
      {"0x83", [](const SmiRegisters&) { CallTool(ToolCommand::GetBuffers); }},
      {"0x14",
       [](const SmiRegisters& transfer) {
         Check(ToolCallSucceeded(CallTool(ToolCommand::ReadFlash, transfer).rax));
       }},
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
