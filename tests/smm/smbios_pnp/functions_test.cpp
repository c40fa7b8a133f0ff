// What each function answers, and where the tables are looked for.
#include <gmock/gmock.h>

#include <numeric>

#include "platform/hardware/io.h"
#include "tests/smm/smbios_pnp/pnp_platform.h"
#include "tests/support/expect.h"
#include "tests/support/hostile_values.h"

namespace qyx::smbios_pnp {
namespace {

using enum PnpFunction;
using test::BlobOf;
using testing::ElementsAre;

// Places in the command buffer.
constexpr uint32_t Handle = 0x80;
constexpr uint32_t Data = 0x100;

class Pnp : public test::BedTest, protected PnpPlatform {
 protected:
  Pnp() : PnpPlatform(bed) {}

  uint64_t Describe() { return Call(InformationTo(base + Data)); }
  std::array<uint32_t, 5> Information() const {
    return {Get<uint8_t>(Data), Get(Data + 16), Get(Data + 32), Get<uint32_t>(Data + 48),
            Get(Data + 64)};
  }

  uint64_t Fetch() {
    return Call(GetStructureBlock{{.function = GetStructure}, base + Handle, base + Data});
  }
  void ExpectEnumeration(std::string_view anchor) {
    Put(Handle, uint16_t{0});
    Put(Data, anchor);
    for (const Blob& structure : structures) {
      buffer[Data + structure.size()] = 0xCC;
      ASSERT_EQ(Fetch(), 0U);
      EXPECT_EQ(BlobOf(buffer.subspan(Data, structure.size() + 1)), test::Join(structure, '\xCC'));
    }
    EXPECT_EQ(Get(Handle), 0xFFFF);
  }

  uint64_t ControlCall(uint16_t subfunction, uint8_t control) {
    return Call(ControlBlock{{.function = Control}, subfunction, base + Data, control});
  }
  uint64_t DescribeArea() {
    const uint32_t at = base + Data;
    return Call(GetGpnvInformationBlock{
        {.function = GetGpnvInformation}, base + Handle, at, at + 16, at + 32});
  }
  uint64_t Transfer(PnpFunction function, uint16_t handle) {
    return Call(ReadGpnvBlock{{.function = function}, handle, base + Data});
  }

  void Send(SmbiosEntryPointMessage message, size_t size = sizeof(SmbiosEntryPointMessage)) {
    auto* communication = bed.protocols.Find<EFI_SMM_COMMUNICATION_PROTOCOL>();
    EXPECT_OK(communication->Communicate(communication, &message, &size));
  }
};

TEST_F(Pnp, AnswersFromThe2xEntryPoint) {
  Boot();
  ASSERT_EQ(Describe(), 0U);
  EXPECT_THAT(Information(), ElementsAre(0x28, 3, 0x123, test::AddressOf(table), 28));
  ExpectEnumeration("_SM_");

  Put(Handle, uint16_t{5});
  EXPECT_EQ(Fetch(), 0x83U);
  EXPECT_EQ(Get(Handle), 0xFFFF);
  for (const uint16_t function : {0x00, 0x4F, 0x52, 0x53, 0x58, 0x150})
    EXPECT_EQ(Call(PnpBlockHeader{.function = PnpFunction{function}}), 0x82U);
}

TEST_F(Pnp, AnswersFromThe3xEntryPoint) {
  settings.entryPoints = Settings::ProvidesEntryPoint3;
  Boot();
  ASSERT_EQ(Describe(), 0U);
  EXPECT_THAT(Information(), ElementsAre(0x33, 3, 12, test::AddressOf(table), table.size()));
  ExpectEnumeration("_SM3_");

  // One in the legacy region goes first.
  auto shorter = *entryPoint3;
  shorter.TableMaximumSize = 21;
  std::ranges::copy(BlobOf(shorter), &legacyRegion[0xFFE8]);
  ASSERT_EQ(Describe(), 0U);
  EXPECT_EQ(Information()[1], 1U);
}

TEST_F(Pnp, FallsBackToTheLegacyRegionAndToANamedTpl) {
  bed.FailService("CreateEventEx", EFI_INVALID_PARAMETER);
  Boot();
  auto copy = *entryPoint2;
  copy.SmbiosBcdRevision = 0x27;
  std::ranges::copy(BlobOf(copy), &legacyRegion[0x1234]);
  const auto revision = [&] { return Describe() == 0 ? Information()[0] : 0; };
  EXPECT_EQ(revision(), 0x28U);
  entryPoint2->AnchorString[0] = 0;
  EXPECT_EQ(revision(), 0x27U);
  legacyRegion[0x1234] = 0;
  EXPECT_EQ(Describe(), 0x82U);
  EXPECT_EQ(Fetch(), 0x82U);
  entryPoint2->AnchorString[0] = '_';
  EXPECT_EQ(revision(), 0x28U);
}

TEST_F(Pnp, EachRegistrationStandsOnItsOwn) {
  bed.FailService("SmiHandlerRegister", EFI_OUT_OF_RESOURCES);
  bed.FailService("SmmRegisterProtocolNotify", EFI_OUT_OF_RESOURCES);
  ASSERT_OK(Load());
  bed.ReadyToBoot();
  StartLegacySystem();
  // No entry point was received, so the table is found only by its anchor.
  EXPECT_EQ(Describe(), 0x82U);
  std::ranges::copy(BlobOf(*entryPoint2), &legacyRegion[0x1234]);
  EXPECT_EQ(Describe(), 0U);
  // Nothing has told of the legacy boot, so buffers must still lie in the command buffer.
  EXPECT_EQ(Call(InformationTo(base + BufferSize - 8)), 0x84U);
}

TEST_F(Pnp, OnlyTheFirstValidMessageCounts) {
  ASSERT_OK(Load());
  const uint64_t good = AddressOf(entryPoint2);
  Send({.data = {.command = 2, .entryPoint2 = good}});
  Send({.data = {.entryPoint2 = good}}, sizeof(SmbiosEntryPointMessage) - 1);
  for (const auto& [name, value] : test::HostilePointers({base, BufferSize}, Smram(), 24)) {
    if (!Smram().Overlaps({value, 24}))
      continue;
    Send({.data = {.entryPoint2 = value}});
    Send({.data = {.entryPoint2 = good, .entryPoint3 = value}});
    // The message itself, as an SMM core might pass it that does not look.
    const SmbiosEntryPointMessage::Data inSmram{.entryPoint2 = good};
    size_t size = sizeof inSmram;
    std::memcpy(PointerTo(value), &inSmram, size);
    EXPECT_OK(bed.RunInSmi([&] {
      return bed.smm.SmiManage(&SmbiosEntryPointMessage::Guid, nullptr, PointerTo(value), &size);
    }));
  }
  Send({.data = {.entryPoint2 = UINT64_MAX - 3}});
  EXPECT_EQ(Describe(), 0x82U);

  bed.ReadyToBoot();
  Send({.data = {.entryPoint2 = base + 0x1000}});
  EXPECT_EQ(Describe(), 0U);
}

TEST_F(Pnp, ATableThatWasMovedOntoSmramIsNoTable) {
  Boot();
  const AddressRange smram = Smram();
  for (const uint64_t address : {uint64_t{0}, smram.base, smram.base - 27, smram.End() - 1}) {
    entryPoint2->TableAddress = address;
    EXPECT_EQ(Describe(), 0x82U);
    EXPECT_EQ(Fetch(), 0x82U);
  }
}

TEST_F(Pnp, AStructureThatIsNotWholeEndsTheTable) {
  Boot();
  for (const auto& [length, secondLength] : {std::pair{21, 8}, {28, 3}, {28, 200}}) {
    entryPoint2->TableLength = length;
    table[13] = secondLength;
    Put(Handle, uint16_t{0x100});
    EXPECT_EQ(Fetch(), 0U);
    EXPECT_EQ(Get(Handle), 0xFFFF);
  }
}

TEST_F(Pnp, WithoutAnAcceptedListThereAreNoAreas) {
  settings.oemGpnvAreas = [](std::span<const OemGpnvEntry>& areas) {
    static constexpr std::array<OemGpnvEntry, 32> TooMany{};
    areas = TooMany;
    return EFI_MEDIA_CHANGED;
  };
  Boot();
  EXPECT_EQ(DescribeArea(), 0x83U);
  EXPECT_EQ(Transfer(ReadGpnv, 0), 0x83U);
  EXPECT_EQ(Transfer(WriteGpnv, 0xFFFF), 0x83U);
  EXPECT_EQ(ControlCall(0, 1), 0x82U);
  EXPECT_EQ(ControlCall(1, 1), 0x85U);
  EXPECT_EQ(ControlCall(0x8000, 1), 0x85U);
  EXPECT_EQ(ControlCall(0, 2), 0U);
  EXPECT_EQ(ControlCall(0x8001, 0), 0U);
  EXPECT_EQ(ControlCall(1, 0), 0x85U);
}

class Gpnv : public Pnp {
 protected:
  Gpnv() {
    std::iota(expected.begin(), expected.end(), 0);
    bed.devices.flash.cells.Load(board::Flash::OffsetOf(GpnvFlash), expected);
    settings.oemGpnvAreas = SupplyGpnvAreas;
    Boot();
    // The stand-in's own members, behind ours that fail on request.
    auto* access = bed.smmProtocols.Find<FlashAccessProtocol>();
    real = *access;
    erasesToFail = writesToFail = 0;
    access->Erase = Erase;
    access->Write = Write;
  }

  static EFI_STATUS EFIAPI Erase(FlashAccessProtocol* self, size_t address, size_t* size) {
    if (address >= GpnvFlash + firstBadOffset && erasesToFail-- > 0)
      return EFI_DEVICE_ERROR;
    return real.Erase(self, address, size);
  }
  static EFI_STATUS EFIAPI Write(FlashAccessProtocol* self, size_t address, size_t* size,
                                 const void* data) {
    return writesToFail-- > 0 ? EFI_DEVICE_ERROR : real.Write(self, address, size, data);
  }

  bool FlashIsAsExpected() const {
    Blob actual(expected.size());
    ReadMmioBytes(GpnvFlash, actual);
    return actual == expected;
  }

  static inline FlashAccessProtocol real;
  static inline int erasesToFail;
  static inline int writesToFail;
  static inline size_t firstBadOffset;
  Blob expected = Blob(128 * KiB);
};

TEST_F(Gpnv, AreasAreListedReadWrittenAndCleared) {
  const auto describe = [&](uint16_t handle, const OemGpnvEntry& area) {
    Put(Handle, handle);
    ASSERT_EQ(DescribeArea(), 0U);
    EXPECT_EQ(Get(Data), +area.size);
    EXPECT_EQ(Get(Data + 16), +area.size);
    EXPECT_EQ(Get<uint32_t>(Data + 32), +area.address);
  };
  describe(0, GpnvAreas[0]);
  EXPECT_EQ(Get(Handle), 1);
  describe(1, GpnvAreas[1]);
  EXPECT_EQ(Get(Handle), 9);
  describe(2, GpnvAreas[3]);
  EXPECT_EQ(Get(Handle), 0xFFFF);
  // The search for handle 9 begins at slot 9, after the area that has it.
  Put(Handle, uint16_t{9});
  EXPECT_EQ(DescribeArea(), 0x83U);
  EXPECT_EQ(Transfer(ReadGpnv, 9), 0x83U);
  EXPECT_EQ(Transfer(WriteGpnv, 9), 0x83U);
  EXPECT_EQ(Transfer(ReadGpnv, 3), 0x83U);

  Put(Data, Blob(0x40, 0x5A));
  EXPECT_EQ(Transfer(WriteGpnv, 0), 0U);
  std::fill_n(&expected[0x0FF0], 0x20, 0x5A);
  EXPECT_EQ(Transfer(WriteGpnv, 2), 0x8DU);
  EXPECT_TRUE(FlashIsAsExpected());

  EXPECT_EQ(Transfer(ReadGpnv, 1), 0U);
  EXPECT_THAT(buffer.subspan(Data, 9), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 0x5A));

  EXPECT_EQ(ControlCall(0, 0), 0U);
  EXPECT_TRUE(FlashIsAsExpected());
  EXPECT_EQ(ControlCall(0, 1), 0U);
  for (const OemGpnvEntry& area : GpnvAreas)
    std::fill_n(&expected[area.address - GpnvFlash], +area.size, 0xFF);
  EXPECT_TRUE(FlashIsAsExpected());
}

TEST_F(Gpnv, FlashFailuresAreRetriedAndThenReported) {
  firstBadOffset = 0;
  erasesToFail = 100;
  EXPECT_EQ(Transfer(WriteGpnv, 1), 0x8DU);
  EXPECT_TRUE(FlashIsAsExpected());

  erasesToFail = writesToFail = 99;
  EXPECT_EQ(Transfer(WriteGpnv, 1), 0U);
  std::fill_n(&expected[0x3000], 8, 0);
  EXPECT_TRUE(FlashIsAsExpected());

  // The first area's second block cannot be erased; its first must not stay blank.
  firstBadOffset = 0x1000;
  erasesToFail = 100;
  EXPECT_EQ(ControlCall(0, 1), 0x8DU);
  std::fill_n(&expected[0x0FF0], 0x10, 0xFF);
  EXPECT_TRUE(FlashIsAsExpected());

  writesToFail = 100;
  EXPECT_EQ(Transfer(WriteGpnv, 1), 0x8DU);
}

TEST(PnpAllocations, NoFailureIsReportedAsSuccess) {
  const size_t failures = test::SweepAllocationFailures([](test::TestBed& bed, const auto& arm) {
    PnpPlatform platform{bed};
    platform.settings.oemGpnvAreas = SupplyGpnvAreas;
    arm();
    if (Failed(platform.Load())) {
      EXPECT_FALSE(bed.smm.HasSoftwareHandler(SmbiosPnpSwSmi));
      return;
    }
    bed.ReadyToBoot();
    const test::LeakCheck leaks;
    const uint32_t data = platform.base + Data;
    const uint64_t results =
        platform.Call(GetStructureBlock{{.function = GetStructure}, data - 2, data}) |
        platform.Call(WriteGpnvBlock{{.function = WriteGpnv}, 1, data}) |
        platform.Call(ReadGpnvBlock{{.function = ReadGpnv}, 1, data}) |
        platform.Call(ControlBlock{{.function = Control}, 0, data, 1});
    EXPECT_EQ(results == 0, bed.memory.InjectedFailures() == 0);
  });
  EXPECT_GT(failures, 8U);
}

}  // namespace
}  // namespace qyx::smbios_pnp
