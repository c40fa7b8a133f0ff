// The input is a byte of switches, and then calls, each with bytes for the command buffer. SMRAM is
// poisoned, so any access to it ends the run.
#include <sanitizer/asan_interface.h>

#include "tests/flashsmi/tool_bed.h"

using namespace qyx;

namespace {

struct Step {
  ToolCommand command;
  uint8_t origins;  // Two bits for each register: what it is counted from.
  uint32_t ecx;
  uint32_t esi;
  uint32_t edi;
  uint16_t offset;  // Where in the buffer the bytes that follow go.
  uint16_t length;
} PACKED;

// No input can know where the buffer lies, so 64 bits with this top half are an offset into it.
constexpr uint64_t NestedPointerMark = 0x50505050;

void Fill(test::ToolBed& tools, size_t offset, ByteSpan bytes) {
  tools.Put(offset, bytes);
  for (size_t at = offset; at + 8 <= offset + bytes.size(); at += 8) {
    if (const auto value = tools.Get<uint64_t>(at); value >> 32 == NestedPointerMark)
      tools.Put(at, uint64_t{tools.At(static_cast<uint32_t>(value))});
  }
}

// SMRAM is never unpoisoned: clearing its shadow after every input cost as much as poisoning it.
// So it is poisoned before the first input too, and every bed starts as the first did.
[[maybe_unused]] const bool smramPoisoned = [] {
  const auto smram = test::FakeMemory::Smram();
  ASAN_POISON_MEMORY_REGION(smram.data(), smram.size());
  return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader input{{data, size}};
  const uint8_t switches = input.Read<uint8_t>().ValueOr(0);
  test::TestBed bed;
  test::ToolBed tools{bed};
  test::FakeBiosGuard guard;
  tools.settings.groups.authentication = (switches & Bit(0)) != 0;
  if ((switches & Bit(1)) != 0)
    guard.Enable(bed);
  if ((switches & Bit(2)) != 0)
    tools.settings.topSwap = {true, {}, {0xFFF00000, MiB}, {0xFFE00000, MiB}, {0xFFD00000, MiB}};
  // The store then holds the Secure Boot keys, one of them in the middle of an update, so that
  // saving the factory's copy finds them and merging and restoring have a copy to put back. A
  // flash write that spelled a whole store would hardly come of mutation.
  if ((switches & Bit(3)) != 0) {
    constexpr EFI_GUID Database = "d719b2cb-3d3a-4596-a3bc-dad00e67656f"_guid;
    test::LoadFlash(
        test::layout::VariableStore.base,
        test::StoreImage(test::Join(
            test::FlashVariable({u"PK", EFI_GLOBAL_VARIABLE}, {1}),
            test::FlashVariable({u"KEK", EFI_GLOBAL_VARIABLE}, {2}, VariableState::InDeletion),
            test::FlashVariable({u"db", Database}, {3}))));
  }
  // Each kind of proof is then offered only while its condition holds, and both passwords are
  // set, so that a proof can be checked and refused.
  const bool proving = (switches & Bit(4)) != 0;
  if (proving)
    tools.settings.auth = {.useTypeMask = true, .userPassword = true};
  tools.Load();
  if (proving) {
    tools.StandIn<board::PasswordCheck>().supervisorPassword = "boss";
    tools.StandIn<board::PasswordCheck>().userPassword = "user";
  }
  bed.ExitBootServices();
  // Else the variable commands could aim the staging at memory that is not the process's.
  bed.variables.onWrite = [](const test::StoredVariable& write) {
    return write.guid == SecureFlashVariableGuid ? EFI_WRITE_PROTECTED : EFI_SUCCESS;
  };

  // Again, over whatever the bed handed out there.
  const auto smram = test::FakeMemory::Smram();
  ASAN_POISON_MEMORY_REGION(smram.data(), smram.size());
  const uint32_t origins[] = {0, tools.At(0), tools.At(tools.buffer.size() - 0x100),
                              test::AddressOf(smram) - 0x10};
  while (const auto step = input.Read<Step>()) {
    Fill(tools, step->offset, *input.ReadBytes(std::min<size_t>(step->length, input.Remaining())));
    const auto origin = [&](int index) { return origins[step->origins >> 2 * index & 3]; };
    const uint16_t ax = tools.Call(
        step->command,
        {.rcx = origin(0) + step->ecx, .rsi = origin(1) + step->esi, .rdi = origin(2) + step->edi});
    if (static_cast<uint8_t>(ax) == static_cast<uint8_t>(ToolStatus::OutsideBuffer))
      tools.token = ToolSignature;
    // A write that left SMIs off would be the tool's last call.
    VERIFY((bed.devices.legacy.power.smiEnable & 1) != 0);
  }
  return 0;
}
