// The commands that change what is stored: variables, the finish, the key copy and staged images.
#include "include/firmware_info.h"
#include "include/pcd_tokens.h"
#include "include/setup_variable.h"
#include "tests/flashsmi/tool_fixture.h"

namespace qyx::test {
namespace {

using namespace tool_interface;
using Variables = ToolTest;
using Finishing = ToolTest;

constexpr VariableId First{u"First", TestVendor};
constexpr VariableId Second{u"A second name, longer than the buffer that comes first", TestVendor};

TEST_F(Variables, AreWrittenReadAndListed) {
  Load();
  bed.ExitBootServices();
  bed.variables.all.clear();
  const auto call = [&](Command command, const ToolVariableTable& table) {
    return Call(command, {.rsi = Put(0, Join(TestVendor, std::to_array(u"First"))),
                          .rdi = Put(0x100, table)});
  };
  EXPECT_EQ(call(Command::ReadVariable, {}), 0x8010);
  EXPECT_EQ(call(Command::ReadVariable, {.signature = {}}), 0x8011);
  Put(0x120, Blob{4, 12});
  EXPECT_EQ(call(Command::WriteVariable, {.dataSize = 2, .checksum = 0xF0}), 0x0100);
  Put(0x120, Blob{0, 0});
  EXPECT_EQ(call(Command::ReadVariable, {.dataSize = 9}), 0);
  EXPECT_EQ(BytesIn(0x100, 34),
            Join(ToolVariableTable{.dataSize = 2, .attributes = 7}, Blob{4, 12}));
  EXPECT_EQ(Call(Command::ReadVariable, {.rsi = At(0x121), .rdi = At(0x100)}), 0x802B) << "overlap";

  EXPECT_EQ(Call(Command::GetNextVariable, {.rcx = 4, .rsi = Put(0, Blob(40))}), 0x8502);
  EXPECT_EQ(Call(Command::GetNextVariable, {.rcx = reply.rcx, .rsi = At(0)}), 0x0500);
  EXPECT_EQ(BytesIn(0, 28), Join(TestVendor, std::to_array(u"First")));
  EXPECT_EQ(Call(Command::GetNextVariable, {.rcx = 12, .rsi = At(0)}), 0x8510);
  bed.variables.FailWrites(u"First", EFI_INVALID_PARAMETER);
  EXPECT_EQ(call(Command::WriteVariable, {}), 0x8114);
}

TEST_F(Finishing, PurifiesAfterAFullFlashAndThenTakesTheAction) {
  constexpr VariableId OsVariable{u"Any", "77fa9abd-0359-4d32-bd60-28f4e78f784b"_guid};
  Load();
  for (const VariableId& id : {First, Second, OsVariable, DevFwCapsuleUpdateVariable})
    Create(id);
  EXPECT_EQ(Call(Command::Finish, {.rdi = Put(0, FinishRecord{.size = 12})}), 0x9603);
  EXPECT_EQ(Finish(FinishMode::Stopped, 4), 0x9603);
  EXPECT_EQ(Finish(FinishMode::Partial), 0x1600);
  EXPECT_TRUE(Exists(First));

  EXPECT_EQ(Finish(FinishMode::Normal, 2), 0x1600);
  EXPECT_FALSE(Exists(First) || Exists(Second));
  EXPECT_TRUE(Exists(SetupVariable) && Exists(OsVariable));
  EXPECT_THAT(Resets(), IsEmpty()) << "a device's update is under way";
  EXPECT_EQ(bed.devices.ec.updateCount, 1u);
  EXPECT_EQ(Finish(FinishMode::Stopped, 3), 0x1600);
  EXPECT_THAT(Resets(), ElementsAre(6));

  bed.variables.Remove(DevFwCapsuleUpdateVariable.name, DevFwCapsuleUpdateVariable.vendor);
  Create(WufuFlashEcFlagVariable);
  EXPECT_EQ(Finish(FinishMode::Normal, 2), 0x1600);
  EXPECT_THAT(Resets(), ElementsAre(6, 6));
  EXPECT_EQ(bed.devices.ec.updateCount, 1u);

  bed.devices.extendedCmos.bytes[0x34] = 1;
  EXPECT_EQ(Finish(FinishMode::Stopped, 1), 0x1600);
  EXPECT_THAT(bed.hardware.WritesToPort(0x1802), ElementsAre(0x400));
  EXPECT_THAT(bed.hardware.WritesToPort(0x1804), ElementsAre(0x1C00, 0x3C00));
}

TEST_F(Finishing, ReportsEveryFailureOfThePurifyInPlaceOfResetting) {
  Load();
  bed.FailService("SmmGetNextVariableName", EFI_DEVICE_ERROR, 2);
  EXPECT_EQ(Finish(FinishMode::Normal, 2), 0x9620);
  EXPECT_GT(SweepAllocationFailures([&] {
              Create(Second);
              const uint16_t ax = Finish(FinishMode::Normal, 2);
              EXPECT_EQ(Resets().empty(), ax != 0x1600);
              return ax == 0x9607 ? EFI_OUT_OF_RESOURCES : ax == 0x1600 ? EFI_SUCCESS : EFI_ABORTED;
            }),
            20u);
}

TEST_F(Finishing, ObeysTheLockBoxAndTheUpdateMarker) {
  Load();
  uint8_t& box = StandIn<board::LockBox>().value;
  // A marker that is missing at one command is looked for again at the next.
  EXPECT_EQ(Call(Command::GetBuffers), 0x8300);
  LoadFlash(layout::UpdateMarker.base, BlobOf(UpdateMarker));
  box = 1;
  EXPECT_EQ(Finish(FinishMode::Partial, 2), 0x1600);
  EXPECT_EQ(box, 2);

  // The marker is seen by any command, and remembered when the tool overwrites it.
  Create(First);
  EXPECT_EQ(WriteFlash(layout::UpdateMarker.base), 0x1500);
  EXPECT_EQ(Finish(FinishMode::Normal, 2), 0x1600);
  EXPECT_TRUE(Exists(First));
  EXPECT_THAT(Resets(), IsEmpty());
}

TEST_F(Finishing, DoesTheActionNowWhenTheLockBoxCannotTakeIt) {
  Load();
  auto& lockBox = StandIn<board::LockBox>();
  static_cast<LockBoxProtocol&>(lockBox).Update =
      [](LockBoxProtocol*, const EFI_GUID*, size_t, const void*, size_t)
          EFIAPI { return EFI_ACCESS_DENIED; };
  lockBox.value = 1;
  EXPECT_EQ(Finish(FinishMode::Partial, 2), 0x1600);
  EXPECT_EQ(lockBox.value, 1);
  EXPECT_THAT(Resets(), ElementsAre(6));
}

struct TableOem : OemServices {
  EFI_STATUS GetPreserveTable(VariablePreserveTable& table) override {
    table = rows;
    return rows.empty() ? EFI_UNSUPPORTED : EFI_MEDIA_CHANGED;
  }
  std::vector<PreserveRow> rows;
};

TEST(PurifyLists, NameWhatGoesOrWhatStays) {
  using enum PreserveFlag;
  constexpr VariableId Wildcard{AnyName, AnyVendor};
  const Blob name = BlobOf(std::to_array(u"First"));
  const struct {
    std::vector<PreserveRow> rows;
    Blob packed;
    bool firstStays, secondStays;
  } cases[] = {
      {{{First, Delete}, {Second, Keep}, {Wildcard, Keep}}, {}, false, true},
      {{{First, Keep}, {{AnyName, TestVendor}, Keep}, {Second, Delete}}, {}, true, true},
      {{{{u"First", AnyVendor}, Keep}, {Wildcard, Delete}, {Second, Keep}}, {}, true, false},
      {{}, {}, true, true},
      {{}, Join(TestVendor, name, EFI_GUID{}), true, false},
      {{}, Join(TestVendor, Delete, name, EFI_GUID{}), false, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    TestBed bed;
    ToolBed tools{bed};
    TableOem hooks;
    hooks.rows = row.rows;
    tools.oem = &hooks;
    tools.settings.purify.packedList = row.packed;
    tools.Load();
    bed.variables.Set(First.name, TestVendor, 1);
    bed.variables.Set(Second.name, TestVendor, 2);
    EXPECT_EQ(tools.Finish(FinishMode::Normal), 0x1600);
    EXPECT_EQ(bed.variables.Find(First.name, TestVendor) != nullptr, row.firstStays);
    EXPECT_EQ(bed.variables.Find(Second.name, TestVendor) != nullptr, row.secondStays);
  }
}

TEST_F(Finishing, MarksStoredVariablesWhoseDefaultHasAnotherSize) {
  using enum VariableState;
  LoadFlash(layout::FactoryStores.base,
            Join(FlashStore(Join(FlashVariable(First, Blob(2)), FlashVariable(Second, Blob(2))),
                            {.id = 9}),
                 FlashStore(FlashVariable(Second, Blob(3)))));
  const auto store = [](VariableState wrong, VariableState wrongInDeletion) {
    return StoreImage(Join(FlashVariable(First, Blob(1), wrong), FlashVariable(First, Blob(2)),
                           FlashVariable(Second, Blob(2), wrongInDeletion),
                           FlashVariable(Second, Blob(3))));
  };
  LoadFlash(layout::VariableStore.base, store(Added, InDeletion));
  Load();
  cells.faults.failingPrograms = 1;
  EXPECT_EQ(Finish(FinishMode::Normal), 0x9620);
  EXPECT_EQ(Finish(FinishMode::Normal), 0x1600);
  const Blob expected = store(Deleted, VariableState{0x3C});
  EXPECT_EQ(FlashAt(layout::VariableStore.base, expected.size()), expected);
  EXPECT_EQ(cells.eraseCount, 0u);
}

class KeyCopy : public ToolTest {
 protected:
  uint16_t Run(ComDataFunction function) {
    return Call(Command::CommonData, {.rcx = Put(0, ComDataRecord{.function = function})});
  }
  uint16_t ReadChunk(uint32_t size = 4096) {
    return Call(Command::ReadCommonData, {.rsi = At(0x100), .rdi = Put(0, size)});
  }
  static void SetStore(const Blob& content) {
    LoadFlash(layout::VariableStore.base, Blob(layout::VariableStore.size, 0xFF));
    LoadFlash(layout::VariableStore.base, content);
  }
  static bool Holds(AddressRange region, const Blob& content) {
    return FlashAt(region.base, content.size() + 64) == Join(content, Blob(64, 0xFF));
  }
  void UseCopyRegion(AddressRange region) {
    bed.pcds.Set(FlashDeviceMapPcd,
                 DeviceMap({MapEntry(VariableStoreRegion, layout::VariableStore),
                            MapEntry(FactoryCopyRegion, region, FactoryKeyCopyId)}));
  }

  static constexpr EFI_GUID Database = "d719b2cb-3d3a-4596-a3bc-dad00e67656f"_guid;
  const Blob pk = FlashVariable({u"PK", EFI_GLOBAL_VARIABLE}, {1});
  const Blob kek = FlashVariable({u"KEK", EFI_GLOBAL_VARIABLE}, {2}, VariableState::InDeletion);
  const Blob db = FlashVariable({u"db", Database}, {3});
  const Blob other = FlashVariable(First, {4});
};

TEST_F(KeyCopy, IsSavedReadRestoredAndMerged) {
  const Blob prefix(8, 0x77);
  LoadFlash(layout::FactoryKeyCopy.base, prefix);
  Load();
  EXPECT_EQ(Run(ComDataFunction{5}), 0xC9EF);
  EXPECT_EQ(BytesIn(0, 16),
            BlobOf(ComDataRecord{"$CDO"_signature, 16, ComDataFunction{5}, 0, 0, 0x8000}));
  EXPECT_EQ(Run(ComDataFunction::Restore), 0xC901) << "nothing is saved";
  SetStore(StoreImage(Join(pk, kek)));
  EXPECT_EQ(Run(ComDataFunction::Save), 0xC9EF);
  EXPECT_EQ(cells.eraseCount, 0u);

  // The keys lie farther into the store than the copy's region is long.
  const Blob large = FlashVariable(Second, Blob(24'000));
  const Blob saved = StoreImage(Join(large, large, large, db, kek, other, pk), 1);
  const Blob copy = Join(prefix, BlobAt(saved.data(), 88), pk, kek, db);
  SetStore(saved);
  cells.faults.failingErases = 100;
  EXPECT_EQ(Run(ComDataFunction::Save), 0xC901);
  cells.faults.failingPrograms = 2;
  EXPECT_EQ(Run(ComDataFunction::Save), 0x4900);
  EXPECT_TRUE(Holds(layout::FactoryKeyCopy, copy));

  EXPECT_EQ(Run(ComDataFunction::BeginRead), 0x4900);
  EXPECT_EQ(Get<ComDataRecord>(0).sizeCode, 0);
  EXPECT_EQ(ReadChunk(2048), 0xCBEF);
  EXPECT_EQ(ReadChunk(), 0x4B00);
  EXPECT_EQ(BytesIn(0x100, copy.size()), copy);
  for (int chunk = 1; chunk <= 16; ++chunk)
    EXPECT_EQ(ReadChunk(), chunk < 16 ? 0x4B00 : 0xCBEF);

  const Blob current = StoreImage(Join(FlashVariable({u"PK", EFI_GLOBAL_VARIABLE}, {9}), other), 2);
  const Blob restored = Join(BlobAt(current.data(), 88), pk, kek, db);
  SetStore(current);
  EXPECT_EQ(Run(ComDataFunction::Merge), 0x4900);
  EXPECT_TRUE(Holds(layout::VariableStore, Join(restored, other)));
  EXPECT_EQ(Run(ComDataFunction::Restore), 0x4900);
  EXPECT_TRUE(Holds(layout::VariableStore, restored));
}

// Restricting writes closes the tools' flash writes only: the saved keys decide what a later
// restore puts back, and the copy can still be replaced.
TEST_F(KeyCopy, IsStillSavedAndRestoredOnceWritesAreRestricted) {
  Load();
  ASSERT_EQ(Call(Command::SecureFlash, {.rcx = SecureFlashRestrictWrites}), 0x4800);
  SetStore(StoreImage(Join(pk, kek, db)));
  EXPECT_EQ(Run(ComDataFunction::Save), 0x4900);
  const Blob current = StoreImage(other, 2);
  SetStore(current);
  EXPECT_EQ(Run(ComDataFunction::Restore), 0x4900);
  EXPECT_TRUE(Holds(layout::VariableStore, Join(BlobAt(current.data(), 88), pk, kek, db)));
}

// Any byte that is not erased makes a copy saved: its first, its last, or all of them alike.
TEST_F(KeyCopy, IsSavedWhenAnyOfItsBytesIsWritten) {
  Load();
  constexpr uint64_t Size = layout::FactoryKeyCopy.size - 8;
  const struct {
    uint64_t offset;
    Blob bytes;
  } writes[] = {{0, {0x7F}}, {Size - 1, {0x7F}}, {0, Blob(Size)}};
  for (const auto& [offset, bytes] : writes) {
    LoadFlash(layout::FactoryKeyCopy.base, Blob(layout::FactoryKeyCopy.size, 0xFF));
    LoadFlash(layout::FactoryKeyCopy.base + 8 + offset, bytes);
    SetStore(StoreImage(other));
    EXPECT_EQ(Run(ComDataFunction::Restore), 0x4900) << offset << ", " << bytes.size();
  }
}

TEST_F(KeyCopy, StaysInsideARegionOfAnOddSize) {
  constexpr AddressRange Region{layout::FactoryKeyCopy.base, layout::VariableStore.size + 16};
  UseCopyRegion(Region);
  LoadFlash(Region.base, Join(Blob(8), StoreImage(pk)));
  Load();
  EXPECT_EQ(Run(ComDataFunction::Merge), 0xC901);
  EXPECT_EQ(Run(ComDataFunction::Restore), 0xC901);
  EXPECT_EQ(Run(ComDataFunction::BeginRead), 0x4900);
  EXPECT_EQ(BytesIn(8, 6), Join(Blob{0, 0xFD}, uint32_t{Region.size}));
  for (size_t chunk = 0; chunk < Region.size / 4096; ++chunk)
    ASSERT_EQ(ReadChunk(), 0x4B00);
  Put(0x100, Blob(17));
  EXPECT_EQ(ReadChunk(), 0xCBEF);
  EXPECT_EQ(Get<uint32_t>(0), 16u);
  EXPECT_EQ(BytesIn(0x100, 17), Join(Blob(16, 0xFF), Blob{0}));
}

class Staging : public ToolTest {
 protected:
  Staging() { Load(); }

  void UseArea(uint32_t capacity) {
    area = bed.memory.AllocateLow(capacity);
    SetStagingInfo({.size = capacity, .address = AddressOf(area)});
  }

  uint16_t Send(size_t total, const std::vector<Blob>& chunks) {
    Blob list = BlobOf(SecureFlashChunkList{static_cast<uint32_t>(chunks.size())});
    size_t offset = 0x100;
    for (const Blob& chunk : chunks) {
      list = Join(list, SecureFlashChunk{chunk.size(), Put(offset, chunk)});
      offset += chunk.size();
    }
    return Call(Command::SecureFlash, {.rcx = total, .rsi = Put(0, list)});
  }

  std::span<uint8_t> area;
  const Blob head = PeImage(0x200);
};

TEST_F(Staging, CopiesAnImageToWhereItsTransferBegan) {
  UseArea(0x300);
  const SecureFlashInfo empty = StagingInfo();
  EXPECT_EQ(Send(0x300, {PeImage(0x200, 0)}), 0xC8EF);
  EXPECT_EQ(Send(0x300, {BlobAt(head.data(), 0xEF)}), 0xC8EF);
  EXPECT_EQ(Send(0x300, {head, Blob(0x101)}), 0xC802);
  EXPECT_EQ(area[0], 0);
  EXPECT_EQ(BlobOf(StagingInfo()), BlobOf(empty));

  EXPECT_EQ(Send(0x300, {head, Blob(0x80, 1)}), 0x4800);
  EXPECT_EQ(reply.rcx, 0x300u);
  SetStagingInfo({.size = MiB, .address = AddressOf(FakeMemory::Smram())});
  EXPECT_EQ(Send(MiB, {Blob(0x80, 2)}), 0x4800);
  EXPECT_EQ(reply.rcx, 1u);
  EXPECT_EQ(BlobOf(area), Join(head, Blob(0x80, 1), Blob(0x80, 2)));
  EXPECT_EQ(BlobOf(StagingInfo()), BlobOf(SecureFlashInfo{0x300, empty.address, 1, 0}));

  bed.variables.FailWrites(u"SecureFlashInfo");
  EXPECT_EQ(Send(0x200, {head}), 0xC820);
}

TEST_F(Staging, CompressesAnImageThatWouldNotFit) {
  UseArea(0x21000);
  const Blob image = Join(PeImage(0x18000), Blob(0x10000, 7));
  EXPECT_EQ(Send(image.size(), {PeImage(0x18000)}), 0x4800);
  EXPECT_EQ(Send(image.size(), {Blob(0x10000, 7)}), 0x4800);
  const SecureFlashInfo info = StagingInfo();
  EXPECT_TRUE(info.ready && info.compressed);

  ByteReader reader{area.first(info.size)};
  EXPECT_EQ(BlobOf(Must(reader.Read<StagedImageHeader>())),
            BlobOf(StagedImageHeader{3, 0x28000, info.size}));
  Blob unpacked;
  while (!reader.AtEnd()) {
    const ByteSpan runs =
        Must(reader.ReadBytes(Must(reader.Read<StagedPieceHeader>()).compressedSize));
    for (size_t index = 0; index < runs.size(); index += 2)
      unpacked.insert(unpacked.end(), runs[index], runs[index + 1]);
  }
  EXPECT_TRUE(unpacked == image);

  // Room for twice the piece is not enough without room for its header.
  UseArea(12 + 8 + 2 * 0x200 - 1);
  EXPECT_EQ(Send(MiB, {head}), 0xC802);
  UseArea(12 + 8 + 2 * 0x200);
  EXPECT_EQ(Send(MiB, {head}), 0x4800);
}

// Stands for another processor that rewrites the first chunk while it is being staged.
struct ChunkRewriter {
  static EFI_STATUS EFIAPI Compress(const void* source, uint32_t sourceSize, void* destination,
                                    uint32_t* destinationSize) {
    std::ranges::fill(chunk, 0xEE);
    return compress(source, sourceSize, destination, destinationSize);
  }

  static inline MutableByteSpan chunk;
  static inline decltype(ImageCompressProtocol::Compress) compress = nullptr;
};

TEST_F(Staging, StagesTheHeadersThatWereChecked) {
  constexpr size_t FirstRun = sizeof(StagedImageHeader) + sizeof(StagedPieceHeader);
  UseArea(FirstRun + 2 * 0x200);
  auto* service = bed.smmProtocols.Find<ImageCompressProtocol>();
  ChunkRewriter::compress = std::exchange(service->Compress, ChunkRewriter::Compress);
  ChunkRewriter::chunk = buffer.subspan(0x100, head.size());
  EXPECT_EQ(Send(MiB, {head}), 0x4800);
  service->Compress = ChunkRewriter::compress;
  EXPECT_EQ(BlobAt(&area[FirstRun], 4), (Blob{1, 'M', 1, 'Z'}));
}

TEST_F(Staging, TakesTheWordOfAToolThatStagesByItself) {
  UseArea(0x300);
  const auto ask = [&](uint32_t request) {
    return Call(Command::SecureFlash,
                {.rcx = request, .rdi = Put(0, SecureFlashQueryRecord{.size = 0})});
  };
  EXPECT_EQ(ask(SecureFlashQuery), 0x4800);
  EXPECT_EQ(BytesIn(0, 8), Join("$EXO"_signature, uint32_t{9}));
  EXPECT_EQ(ask(0x301), 0xC802);
  EXPECT_EQ(ask(0x280), 0x4800);
  EXPECT_EQ(BlobOf(StagingInfo()), BlobOf(SecureFlashInfo{0x280, AddressOf(area), 1, 0}));
  EXPECT_EQ(ask(SecureFlashEndQueries), 0x4800);
  EXPECT_EQ(ask(SecureFlashQuery), 0xC801);
}

}  // namespace
}  // namespace qyx::test
