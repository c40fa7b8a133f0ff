// The chipset's services: BIOS Guard behind the extension commands, the management engine, resets.
#include "tests/flashsmi/tool_fixture.h"

namespace qyx::test {
namespace {

using namespace flash_chipset;
using board::ManagementEngine;

class Chipset : public ToolTest {
 protected:
  uint16_t Query(uint8_t type) {
    return Call(Command::QueryExtData,
                {.rcx = Put(0, ExtDataInputRecord{.type = ExtDataType{type}, .dataSize = 77})});
  }

  uint16_t SendPackage(uint32_t scriptSize, uint32_t dataSize, uint32_t total) {
    const BiosGuardPackageHeader header{.scriptSize = scriptSize, .dataSize = dataSize};
    return Call(Command::WriteExtData,
                {.rcx = 3, .rsi = Put(0, Join(header, Blob(30, 1), Blob(524, 2))), .rdi = total});
  }

  void Introduce(uint8_t toolType) {
    Call(Command::GetVersion, {.rdi = Put(0, VersionRecord{.toolType = toolType})});
  }

  static constexpr uint64_t LastMeSector = 0xFF3FF000;
  ManagementEngine& me = bed.devices.me;
  FakeBiosGuard guard;
};

TEST_F(Chipset, WithoutBiosGuardOnlyTheSharedTypesAreAnswered) {
  Load();
  EXPECT_EQ(Query(0x30), 0xC103);
  for (const uint8_t type : {0x01, 0x54, 0x58, 0x5A})
    EXPECT_EQ(Query(type), 0xC1EF);
  EXPECT_EQ(Query(0x50), 0x4100);
  EXPECT_EQ(BytesIn(0, 52), BlobOf(ExtDataOutputRecord{}));

  EXPECT_EQ(Call(Command::WriteExtData, {.rcx = 5, .rsi = At(0), .rdi = 1}), 0xC203);
  EXPECT_EQ(Call(Command::WriteExtData, {.rcx = 0x1203, .rsi = At(0), .rdi = 1}), 0x4200);
  EXPECT_EQ(reply.rcx, 0x1203u);
  EXPECT_THAT(Resets(), ElementsAre(6));
  EXPECT_EQ(Call(Command::ReadExtData, {.rsi = At(4), .rdi = Put(0, uint32_t{8})}), 0x4700);
  chipset->ExtDataRead = [](ExtDataType, uint32_t, size_t*, uint64_t*)
                             EFIAPI { return EFI_DEVICE_ERROR; };
  EXPECT_EQ(Call(Command::ReadExtData, {.rsi = At(4), .rdi = At(0)}), 0xC701);

  // The OEM's handler of a type is reached when the chipset's is out of the way.
  bed.RunInSmi([&] { EXPECT_OK(tool->UnregisterCommand(Command::QueryExtData, 0xE0, 0xE0)); });
  EXPECT_EQ(Query(0x54), 0x4100);
  EXPECT_EQ(Get<Signature>(0), "$EDI"_signature);

  // A driver that runs only part of the chain has not had the record checked.
  Call(Command::GetEcPartInfo, {.rcx = AddressOf(FakeMemory::Smram())});
  bed.RunInSmi([&] {
    EXPECT_OK(tool->RegisterCommand(
        Command::QueryExtData, [](LIST_ENTRY*, ToolHandlerEntry*) EFIAPI { return size_t{0}; },
        0xF0));
    EXPECT_OK(tool->RegisterCommand(
        Command::QueryExtData, [](LIST_ENTRY*, ToolHandlerEntry*) EFIAPI { return ToolChainDone; },
        0xEF));
    EXPECT_EQ(tool->ExecuteCommandRange(Command::QueryExtData, 0, 0xF0), 0x802Bu);
  });
}

TEST_F(Chipset, RunsBiosGuardPackages) {
  guard.Enable(bed);
  bed.devices.flashControls.biosGuard.result = 0x1'0000'0042;
  Load();
  EXPECT_EQ(WriteFlash(layout::RomMapType12.base), 0x95EF);
  EXPECT_EQ(Query('Z'), 0x4100);
  EXPECT_EQ(BytesIn(0, 52),
            BlobOf(ExtDataOutputRecord{
                .blockSize = 0xFFFF, .dataSize = 77, .status = 0x2000, .value = 0x42}));
  EXPECT_EQ(Query('X'), 0x4100);

  constexpr uint32_t Total = 48 + 30 + 524;
  EXPECT_EQ(SendPackage(10, 20, Total + 1), 0xC203);
  EXPECT_EQ(SendPackage(UINT32_MAX, 31, Total), 0xC203);
  EXPECT_EQ(SendPackage(10, 20, 47), 0xC203);
  EXPECT_EQ(guard.packagesRun, 0);
  std::ranges::fill(guard.area, 0xEE);
  EXPECT_EQ(SendPackage(10, 20, Total), 0x4200);
  EXPECT_EQ(guard.packagesRun, 1);
  EXPECT_EQ(BlobOf(guard.area.first(79)), Join(BytesIn(0, 78), Blob{0}));
  EXPECT_EQ(BlobOf(guard.area.subspan(MiB - 0x28000, 525)), Join(Blob(524, 2), Blob{0}));

  guard.result = EFI_SECURITY_VIOLATION;
  EXPECT_EQ(SendPackage(10, 20, Total), 0xC201);
  bed.smmProtocols.Remove(BiosGuardProtocol::Guid);
  EXPECT_EQ(SendPackage(10, 20, Total), 0xC201);
  EXPECT_THAT(Resets(), IsEmpty());
}

// Its control register exists only on a processor that has the feature.
TEST_F(Chipset, AProcessorWithoutTheFeatureHasNoUpdateArea) {
  guard.Enable(bed);
  bed.devices.flashControls.biosGuard.control = 0b11;
  bed.devices.flashControls.biosGuard.platformInfo = 0;
  Load();
  EXPECT_EQ(WriteFlash(layout::RomMapType12.base), 0x1500);
  EXPECT_EQ(Query('Z'), 0xC1EF);
}

TEST_F(Chipset, AllowsPlainWritesInAFlashUpdateBootAndBoundsThePackage) {
  settings.commandBuffer.size = MiB;
  bed.tables.SetBootMode(EFI_BOOT_MODE{0x20});
  guard.Enable(bed);
  Load();
  EXPECT_EQ(WriteFlash(LastMeSector), 0x1500);
  Query('X');
  constexpr uint32_t Largest = MiB - 0x28000;
  EXPECT_EQ(SendPackage(0, Largest - 48, Largest + 524), 0x4200);
  EXPECT_EQ(SendPackage(1, Largest - 48, Largest + 525), 0xC203);
}

TEST_F(Chipset, UnlocksTheEngineForItsRegion) {
  Load();
  Introduce(4);
  EXPECT_EQ(WriteFlash(LastMeSector + 0x1000), 0x1500);
  EXPECT_THAT(me.messages.Entries(), IsEmpty());
  me.unlockObjection = 1;
  EXPECT_EQ(WriteFlash(LastMeSector), 0x95EF);

  // An engine that is slow does not stop the write, and is asked again.
  me.unlockObjection = 0;
  me.obeysUnlockRequest = false;
  bed.devices.legacy.pmTimerTicksPerRead = 100'000;
  EXPECT_EQ(WriteFlash(LastMeSector), 0x1500);
  me.obeysUnlockRequest = true;
  EXPECT_EQ(WriteFlash(LastMeSector), 0x1500);
  EXPECT_EQ(WriteFlash(LastMeSector), 0x1500);
  EXPECT_THAT(me.messages.Entries(), ElementsAre(0xCFF, 0xCFF, 0x10FF, 0xCFF, 0x10FF));
  EXPECT_THAT(bed.hardware.WritesToPort(0x1830), ElementsAre(0x20, 0x21, 0x20, 0x21, 0x20, 0x21));

  bed.RunInSmi([&] {
    size_t size = 1, address = LastMeSector;
    EXPECT_OK(chipset->BeforeFlashWrite(nullptr, &size, &address));
    EXPECT_EQ(chipset->AfterFlashWrite(EFI_STATUS{EFI_ERROR_BIT | 0x26}), 0x29);
  });
  EXPECT_EQ(Finish(FinishMode::Partial, 2), 0x1600);
  EXPECT_EQ(bed.devices.flashControls.extendedTestMode3, 1u << 20);
  for (const int marker : {0xF1, 0}) {
    EXPECT_EQ(Finish(FinishMode::Partial), 0x1600);
    EXPECT_EQ(std::exchange(bed.devices.extendedCmos.bytes[0x2D], 0), marker);
  }
}

TEST_F(Chipset, FindsTheEnginesRegionByItsNumber) {
  Load();
  bed.smmProtocols.Find<FlashAccessProtocol>()->GetRegionTable = [](FlashAccessProtocol*,
                                                                    SpiRegionTable* table) EFIAPI {
    *table = {
        {{0, 0, 0x1000}, {1, 0x400000, 0xC00000}, {3, 0x1000, 0x1000}, {2, 0x2FFF, 1}, {0xFF}}};
    return EFI_SUCCESS;
  };
  WriteFlash(0xFF001000);
  EXPECT_THAT(bed.hardware.WritesToPort(0x1830), IsEmpty());
  WriteFlash(0xFF002000);
  EXPECT_THAT(bed.hardware.WritesToPort(0x1830), ElementsAre(0x20, 0x21));
}

TEST_F(Chipset, HonoursItsSettings) {
  static std::vector<FlashAccessChange> changes;
  changes.clear();
  chipsetSettings = {
      .tableSize = 0x78,
      .oemFlashAccessHook = [](FlashAccessChange change) { changes.push_back(change); },
      .markBiosFlashInCmos = true};
  Load();
  bed.devices.extendedCmos.bytes[0x58] = 0xCC;
  WriteFlash(layout::RomMapType12.base);
  WriteFlash(layout::RomMapType12.base);
  EXPECT_EQ(chipset->ShutdownSystem, nullptr);
  // What lies beyond the table's size is not its member.
  chipset->RebootSystem = []() EFIAPI { return EFI_ABORTED; };
  EXPECT_EQ(Finish(FinishMode::Partial, 2), 0x1600);
  EXPECT_THAT(changes, ElementsAre(FlashAccessChange::Opening, FlashAccessChange::Closing));
  EXPECT_EQ(bed.devices.extendedCmos.bytes[0x2D], 0xE1);
  EXPECT_EQ(bed.devices.extendedCmos.bytes[0x58], 0);
}

TEST_F(Chipset, ServesMembersThatNoCommandUses) {
  Load();
  board::FlashControls& controls = bed.devices.flashControls;
  bed.RunInSmi([&] {
    using enum LegacyRegionMode;
    EXPECT_OK(chipset->ChipsetServiceNop());
    EXPECT_OK(chipset->LegacyRegionAccess(0xC8000, 0x10000, ReadOnly));
    EXPECT_OK(chipset->LegacyRegionAccess(0xFFFFF, 1, ReadWrite));
    for (const auto& [address, length] :
         {std::pair{0xBFFFFu, 2u}, {0xF0000, 0x10001}, {0xD0000, 0}, {0xD0000, UINT32_MAX}})
      EXPECT_STATUS(chipset->LegacyRegionAccess(address, length, ReadWrite), EFI_INVALID_PARAMETER);
    EXPECT_EQ(BlobOf(controls.pam.dwords), (Blob{0x30, 0x11, 0x11, 0x11, 0x11, 0, 0, 0}));

    EXPECT_OK(chipset->SataPortToggle(1));
    EXPECT_STATUS(chipset->SataPortToggle(8), EFI_INVALID_PARAMETER);
    EXPECT_THAT(bed.hardware.WritesTo(board::BusSpace::Memory, 0xC00B8094), ElementsAre(1, 3));
    controls.sata.Set(0x0A, uint8_t{1});
    EXPECT_STATUS(chipset->SataPortToggle(0), EFI_DEVICE_ERROR);

    EXPECT_STATUS(chipset->ResetByType(ChipsetResetType{2}), EFI_INVALID_PARAMETER);
    EXPECT_OK(chipset->ResetByType(ChipsetResetType::Hard));
    EXPECT_OK(chipset->ResetByType(ChipsetResetType::Soft));
  });
  EXPECT_THAT(Resets(), ElementsAre(2, 6, 0, 4));
  EXPECT_EQ(bed.hardware.halts, 2u);
}

}  // namespace
}  // namespace qyx::test
