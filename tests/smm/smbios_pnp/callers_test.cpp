// Who is calling, how their addresses are translated, and which of them are refused. The bed
// reports any access to SMRAM.
#include <gmock/gmock.h>

#include "tests/smm/smbios_pnp/pnp_platform.h"
#include "tests/support/expect.h"
#include "tests/support/hostile_values.h"

namespace qyx::smbios_pnp {
namespace {

using enum PnpFunction;
using test::BlobOf;
using test::HostilePointers;

constexpr PnpResult Unanswered{0xCCCC};

class Callers : public test::BedTest, protected PnpPlatform {
 protected:
  Callers() : PnpPlatform(bed) {
    settings.oemGpnvAreas = SupplyGpnvAreas;
    Boot();
  }

  void SetStackSegment(uint16_t segment) {
    bed.smm.cpus[0][EFI_SMM_SAVE_STATE_REGISTER_SS] = segment;
  }

  auto Hostile(uint32_t size) const { return HostilePointers({base, BufferSize}, Smram(), size); }
};

TEST_F(Callers, TheProcessorWithTheCommandAndThePortIsServed) {
  Put(0, PnpBlockHeader{.function = SetStructure});
  const SmiRegisters caller{.rax = 0x47, .rbx = FlatCallerSignature, .rdx = 0xB2, .rsi = base};
  SmiRegisters withoutPort = caller;
  withoutPort.rdx = 1;
  const auto eax = [&](size_t cpu) { return bed.smm.cpus[cpu][EFI_SMM_SAVE_STATE_REGISTER_RAX]; };

  bed.smm.SetRegisters(0, withoutPort);
  bed.smm.SetRegisters(3, caller);
  EXPECT_EQ(bed.RaiseSmi(0x47, caller, 2).rax, 0x82U);
  EXPECT_EQ(eax(0), 0x47U);
  EXPECT_EQ(eax(3), 0x47U);

  bed.smm.SetRegisters(3, {});
  EXPECT_EQ(bed.RaiseSmi(0x47, withoutPort, 2).rax, 0x82U);
  EXPECT_EQ(eax(0), 0x47U);

  bed.smm.SetRegisters(0, {});
  bed.FailService("ReadSaveState", EFI_NOT_FOUND, 3);
  EXPECT_EQ(bed.RaiseSmi(0x47, caller, 2).rax, 0x47U);
  EXPECT_STATUS(bed.smm.lastStatus, EFI_NOT_FOUND);
}

TEST_F(Callers, EveryBlockAndEveryPointerInItIsChecked) {
  struct Pointer {
    size_t offset;
    uint32_t size;
  };
  const uint32_t at = base + 0x100;
  Put(0x100, uint16_t{0});
  Put(0x180, uint16_t{0x100});
  const std::pair<Blob, std::vector<Pointer>> calls[] = {
      {BlobOf(InformationTo(at + 0x100)), {{8, 1}, {12, 2}, {16, 2}, {20, 4}, {24, 2}}},
      {BlobOf(GetStructureBlock{{.function = GetStructure}, at + 0x80, at + 0x200}),
       {{8, 2}, {12, 12}}},
      {BlobOf(ControlBlock{{.function = Control}, 0, at, 1}), {{10, 1}}},
      {BlobOf(
           GetGpnvInformationBlock{{.function = GetGpnvInformation}, at, at + 4, at + 8, at + 12}),
       {{8, 2}, {12, 2}, {16, 2}, {20, 4}}},
      {BlobOf(ReadGpnvBlock{{.function = ReadGpnv}, 0, at}), {{10, 0x20}}},
      {BlobOf(WriteGpnvBlock{{.function = WriteGpnv}, 0, at}), {{10, 0x20}}},
  };
  for (const auto& [block, pointers] : calls) {
    SCOPED_TRACE(+block[6]);
    Put(BufferSize - block.size() + 1, std::span{block}.first(block.size() - 1));
    for (const auto& [name, value] : Hostile(block.size()))
      EXPECT_EQ(CallAt(value), 0x84U) << name;

    for (const auto& [offset, size] : pointers) {
      for (const auto& [name, value] : Hostile(size)) {
        Put(0, block);
        Put(offset, value);
        const Blob before = BlobOf(buffer);
        EXPECT_EQ(CallAt(base), 0x84U) << name;
        EXPECT_TRUE(BlobOf(buffer) == before) << name;
      }
    }
    Put(BufferSize - block.size(), block);
    EXPECT_EQ(CallAt(base + BufferSize - block.size()), 0U);
  }
}

TEST_F(Callers, ALegacyBootOpensAllButSmramAndNoToolInterfaceClosesAll) {
  const uint32_t elsewhere = test::AddressOf(bed.memory.AllocateLow(0x100));
  EXPECT_EQ(Call(InformationTo(elsewhere)), 0x84U);
  StartLegacySystem();
  EXPECT_EQ(Call(InformationTo(elsewhere)), 0U);
  for (const auto& [name, value] : Hostile(2)) {
    if (Smram().Overlaps({value, 2}) || value == UINT32_MAX) {
      auto block = InformationTo(elsewhere);
      block.tableLength = value;
      EXPECT_EQ(Call(block), 0x84U) << name;
      EXPECT_EQ(CallAt(value), 0x84U) << name;
    }
  }
  bed.smmProtocols.Remove(ToolSmiProtocol::Guid);
  EXPECT_EQ(Call(InformationTo(base + 0x100)), 0x84U);
}

TEST_F(Callers, RealMode) {
  const auto low = bed.hardware.Map(board::BusSpace::Memory, 0, 0x90000);
  const auto put = [&](size_t address, const auto& value) {
    std::ranges::copy(BlobOf(value), &low[address]);
  };
  put(0x70010, PnpFrame{.result = Unanswered, .blockSegment = 0x7000, .blockOffset = 0x200});
  put(0x70200, InformationTo(0x8001'0020));
  SetStackSegment(0x7000);
  const auto call = [&] {
    EXPECT_EQ(bed.RaiseSmi(0x47, {.rsi = 0x10, .rdi = 0x5555}).rax, 0x47U);
    return test::RecordAt<PnpResult>(low, 0x70010);
  };
  EXPECT_EQ(call(), Unanswered);
  StartLegacySystem();
  EXPECT_EQ(call(), PnpResult::Success);
  EXPECT_EQ(low[0x80030], 0x28);
}

TEST_F(Callers, AHostileFrameIsNotWrittenAndAHostileBlockIsAnswered) {
  for (const auto& [name, value] : Hostile(sizeof(PnpFrame))) {
    const Blob before = BlobOf(buffer);
    bed.RaiseSmi(0x47, {.rsi = value});
    EXPECT_STATUS(bed.smm.lastStatus, EFI_ACCESS_DENIED) << name;
    EXPECT_TRUE(BlobOf(buffer) == before) << name;
  }
  for (const auto& [name, value] : Hostile(sizeof(PnpBlockHeader))) {
    Put(0, PnpFrame{.result = Unanswered, .blockOffset = value});
    bed.RaiseSmi(0x47, {.rsi = base});
    EXPECT_EQ(Get(0), 0x84) << name;
  }
}

// A caller whose segments begin at `SegmentBase`. Their first two pages are the command buffer's
// pages 6 and 4; a large page at `Large` holds the whole buffer.
class PagedCallers : public Callers, public testing::WithParamInterface<bool> {
 protected:
  static constexpr uint32_t SegmentBase = 0xC060'1000;
  static constexpr uint32_t Large = 0xD000'0000;
  enum : uint32_t {
    Pointers = 0x20,
    Directory = 0x1000,
    Table = 0x2000,
    Page1 = 0x4000,
    Page0 = 0x6000
  };

  PagedCallers() {
    Map();
    SetStackSegment(0x18);
  }

  void PutEntry(size_t offset, uint64_t entry) {
    IsPae() ? Put(offset, entry) : Put(offset, static_cast<uint32_t>(entry));
  }

  void Map() {
    constexpr uint64_t NoExecute = uint64_t{1} << 63;
    Put(Pointers + 3 * 8, uint64_t{base} + Directory + 1);
    PutEntry(DirectoryEntry(SegmentBase), base + Table + 3);
    PutEntry(DirectoryEntry(Large), AlignDown(base, LargeSize()) + 0x83);
    PutEntry(DirectoryEntry(Large) + EntrySize(),
             AlignDown(base, LargeSize()) + LargeSize() + 0x83);
    PutEntry(TableEntry(), NoExecute + base + Page0 + 3);
    PutEntry(TableEntry() + EntrySize(), base + Page1 + 3);
    Put(Page0, PnpFrame{.result = Unanswered, .blockSegment = 0x20, .blockOffset = 0x100});
    // The area's 0x20 bytes lie half on each page.
    Put(Page0 + 0x100, ReadGpnvBlock{{.function = ReadGpnv}, 0, 0x0028'0FF0});
    registers = {.rbx = base + (IsPae() ? Pointers : Directory) + 0x19,
                 .rcx = IsPae() ? 0x20U : 0,
                 .rdi = SegmentBase};
  }

  PnpResult Raise() {
    bed.RaiseSmi(0x47, registers);
    return Get<PnpResult>(Page0);
  }

  bool IsPae() const { return GetParam(); }
  uint32_t EntrySize() const { return IsPae() ? 8 : 4; }
  uint32_t LargeSize() const { return IsPae() ? 2 * MiB : 4 * MiB; }
  uint32_t DirectoryEntry(uint32_t linear) const {
    return Directory + linear / LargeSize() * EntrySize() % 0x1000;
  }
  uint32_t TableEntry() const { return Table + SegmentBase % LargeSize() / 0x1000 * EntrySize(); }

  SmiRegisters registers;
};
INSTANTIATE_TEST_SUITE_P(WithAndWithoutPae, PagedCallers, testing::Bool());

TEST_P(PagedCallers, BuffersAreFollowedFromPageToPage) {
  ASSERT_EQ(Raise(), PnpResult::Success);
  EXPECT_EQ(BlobOf(buffer.subspan(Page0 + 0xFF0, 0x11)), test::Join(Blob(0x10, 0xFF), '\0'));
  EXPECT_EQ(BlobOf(buffer.subspan(Page1, 0x11)), test::Join(Blob(0x10, 0xFF), '\0'));

  // Segment 0x10 has no base.
  Map();
  SetStackSegment(0x10);
  registers.rsi = Large + base % LargeSize() + Page0;
  EXPECT_EQ(Raise(), PnpResult::Success);
}

TEST_P(PagedCallers, EveryLevelOfTheWalkIsChecked) {
  std::vector<uint32_t> entries{DirectoryEntry(SegmentBase), TableEntry()};
  if (IsPae())
    entries.push_back(Pointers + 3 * 8);
  for (const auto& [name, value] : Hostile(8)) {
    const uint32_t page = value & ~0xFFF;
    // Rounded down to its page, a pointer to the buffer's last bytes is harmless.
    if (AddressRange{base, BufferSize}.Contains(page))
      continue;
    Map();
    registers.rbx = page | 1;
    EXPECT_EQ(Raise(), Unanswered) << name;
    for (const uint32_t entry : entries) {
      Map();
      PutEntry(entry, page | 1);
      EXPECT_EQ(Raise(), Unanswered) << name;
    }
    Map();
    PutEntry(TableEntry() + EntrySize(), page | 1);
    EXPECT_EQ(Raise(), PnpResult::BadParameter) << name;
    EXPECT_EQ(buffer[Page0 + 0xFF0], 0) << name;
  }

  for (const uint32_t entry : entries) {
    Map();
    buffer[entry] &= ~1;  // Not present.
    EXPECT_EQ(Raise(), Unanswered);
  }
  Map();
  registers.rdi = SegmentBase + 0x3000'0000;
  registers.rsi = 0xD000'0000;  // The sum wraps to the segment's base.
  EXPECT_EQ(Raise(), Unanswered);
}

// A caller's paging may mean something else to the processor than to the walk: large pages while
// they are off, the PSE-36 bits of a 4 MB page, a frame above 4 GB, a CR3 of 4-level paging. What
// the walk makes of them may differ from what the processor would, but it reaches only the buffer.
TEST_P(PagedCallers, StatesThatTheWalkDoesNotModelReachOnlyTheBuffer) {
  const auto elsewhere = bed.memory.AllocateLow(8 * KiB);
  const uint64_t canary = AlignUp(test::AddressOf(elsewhere), 4 * KiB);
  const uint64_t smram = AlignUp(Smram().base + 1, 4 * KiB);
  const uint64_t pse36 = IsPae() ? 0 : Bit(13);
  const uint64_t above4GiB = IsPae() ? uint64_t{1} << 32 : 0;
  struct Case {
    const char* name;
    uint64_t target;     // What the walk finds for the frame's address.
    uint64_t entryBits;  // Ignored by the walk or beyond what the buffer allows.
    PnpResult expected;
  };
  const Case cases[] = {
      {"a large page over SMRAM for a caller with large pages off", smram, 0, Unanswered},
      {"PSE-36 bits of a large page outside the buffer", canary, pse36, Unanswered},
      {"PSE-36 bits of a large page over the buffer", base + Page0, pse36, PnpResult::Success},
      {"a frame above 4 GB that 32 bits would put on the buffer", base + Page0, above4GiB,
       IsPae() ? Unanswered : PnpResult::Success},
  };
  for (const Case& row : cases) {
    Map();
    Put(Page0, PnpFrame{.result = Unanswered, .blockSegment = 0x20, .blockOffset = 0x100});
    std::ranges::fill(elsewhere, 0xCC);
    SetStackSegment(0x10);
    PutEntry(DirectoryEntry(Large), AlignDown(row.target, LargeSize()) + row.entryBits + 0x83);
    registers.rsi = Large + static_cast<uint32_t>(row.target % LargeSize());
    EXPECT_EQ(Raise(), row.expected) << row.name;
    EXPECT_TRUE(std::ranges::all_of(elsewhere, [](uint8_t byte) { return byte == 0xCC; }))
        << row.name;
  }

  if (IsPae()) {
    // Read as the pointer table of PAE, a 4-level table's entry leads to SMRAM and is refused.
    Map();
    SetStackSegment(0x10);
    registers.rsi = Large + base % LargeSize() + Page0;
    Put(Pointers + 3 * 8, smram | 0x67);
    EXPECT_EQ(Raise(), Unanswered);
  }
}

}  // namespace
}  // namespace qyx::smbios_pnp
