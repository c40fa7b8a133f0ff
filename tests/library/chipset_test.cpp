#include "library/chipset/chipset.h"

#include <gmock/gmock.h>

#include "library/chipset/cmos.h"
#include "library/chipset/pcd_access.h"
#include "library/chipset/pci_segment.h"
#include "library/chipset/post_code.h"
#include "library/chipset/timer.h"
#include "library/waypoint/waypoint.h"
#include "tests/support/expect.h"

namespace qyx::test {
namespace {

using testing::ElementsAre;

class Chipset : public BedTest {
 protected:
  board::Pch& pch = bed.devices.pch;
  board::LegacyDevices& legacy = bed.devices.legacy;
};

TEST_F(Chipset, IsIdentifiedByItsLpcDevice) {
  using enum PchSeries;
  const std::pair<uint16_t, PchSeries> cases[] = {
      {0x437F, Unknown}, {0x4380, H}, {0x439F, H}, {0xA080, Lp}, {0xA09F, Lp}, {0xA0A0, Unknown}};
  for (const auto& [id, series] : cases) {
    pch.lpc.Set(pci::DeviceId, id);
    EXPECT_EQ(GetPchSeries(), series) << id;
  }
}

TEST_F(Chipset, HasAnSmbusBaseOnlyWhenOneIsAssigned) {
  const std::pair<uint32_t, std::optional<uint16_t>> cases[] = {
      {0xEFA1, 0xEFA0}, {0xFFFF, std::nullopt}, {0x10000, std::nullopt}};
  for (const auto& [value, base] : cases) {
    bed.Unload();
    pch.smbus.Set(0x20, value);
    ASSERT_OK(SmbusLibConstructor());
    EXPECT_EQ(GetSmbusBase(), base);
  }
}

TEST_F(Chipset, ChangesOnlyTheBitsAskedFor) {
  pch.flashAccessPcr = 0x80000003;
  SetFlashAccessPcrBit(false);
  EXPECT_EQ(pch.flashAccessPcr, 0x80000002U);
  SetFlashAccessPcrBit(true);
  EXPECT_EQ(pch.flashAccessPcr, 0x80000003U);

  const auto second = bed.hardware.Map(board::BusSpace::Memory, PciExpressBase + 0x10008000, 2);
  second[1] = 0x3C;
  PciSegment16(PciSegmentAddress(1, {0, 1, 0}, 0)).AndThenOr(0x0FFF, 0x0001);
  EXPECT_THAT(second, ElementsAre(0x01, 0x0C));
}

TEST_F(Chipset, CmosIsUsedWithInterruptsOffAndTheNmiMaskKept) {
  bed.hardware.Intercept([&](board::BusAccess&) {
    EXPECT_FALSE(bed.hardware.interruptsEnabled);
    return false;
  });
  legacy.standardCmos.index = 0x80;
  CmosWriteStandard(0x0B, 0x42);
  EXPECT_EQ(legacy.standardCmos.index, 0x8B);
  EXPECT_EQ(CmosReadStandard(0x0B), 0x42);
  EXPECT_TRUE(bed.hardware.interruptsEnabled);

  bed.hardware.interruptsEnabled = false;
  CmosWrite8(ExtendedCmos, 0xFD, 0x24);
  EXPECT_EQ(CmosRead8(ExtendedCmos, 0xFD), 0x24);
  EXPECT_FALSE(bed.hardware.interruptsEnabled);
}

TEST_F(Chipset, StallsAcrossWrapsOfThePmTimerButNotOnAStoppedOne) {
  PmTimerStall(0);
  EXPECT_TRUE(bed.hardware.trace.empty());

  constexpr uint64_t Start = 0xFF0000;
  constexpr uint32_t Step = 0x8000;
  legacy.pmTimerTicks = Start;
  legacy.pmTimerTicksPerRead = Step;
  PmTimerStall(10'000'000);
  EXPECT_GT(legacy.pmTimerTicks - Start, 35'800'000 + Step);
  EXPECT_LT(legacy.pmTimerTicks - Start, 35'800'000 + 2 * Step);

  legacy.pmTimerTicksPerRead = 0;
  PmTimerStall(1);
}

TEST_F(Chipset, MeasuresTheTscAndGivesTheSpeakerItsTimerBack) {
  legacy.speakerTimer.speakerControl = 0x0E;
  EXPECT_NEAR(static_cast<double>(CalculateTscFrequency()), 2e9, 1e7);
  EXPECT_THAT(bed.hardware.WritesToPort(0x61), ElementsAre(0x2D, 0x2E));
  EXPECT_EQ(legacy.speakerTimer.mode, 0x36);
  EXPECT_EQ(legacy.speakerTimer.count, 0x0500);
  EXPECT_TRUE(bed.hardware.interruptsEnabled);
}

TEST_F(Chipset, AWaypointHandlerMayKeepAPostCodeFromThePort) {
  ASSERT_OK(PostCodeLibConstructor({.viaWaypoint = true}));
  WaypointHook hook;
  ASSERT_OK(hook.Register(PostCodeWaypoint, WaypointPriority::Low, [](WaypointData& data) {
    if (reinterpret_cast<PostCodeWaypointData&>(data).code == 0x11)
      data.status = WaypointStatus::SkipDefault;
  }));
  EXPECT_EQ(PostCode(0x11), 0x11U);
  ReportPostCode(0x12345);
  EXPECT_THAT(bed.devices.post.codes.Entries(), ElementsAre(0x2345));
}

TEST_F(Chipset, LockedSmmGetsOnlyItsOwnPcdServices) {
  ASSERT_OK(bed.LoadSmm(PcdAccessLibConstructor));
  auto* dxeInstance = bed.protocols.Find<EFI_PCD_PROTOCOL>();
  EXPECT_EQ(bed.AsSmmImage(GetPiPcdProtocol), dxeInstance);

  GET_PCD_INFO_PROTOCOL smmInstance{};
  bed.smmProtocols.Install(smmInstance);
  bed.LockSmm();
  EXPECT_EQ(bed.RunInSmi(GetPcdInfoProtocol), &smmInstance);
  EXPECT_EQ(bed.RunInSmi(GetPiPcdProtocol), nullptr);
}

TEST_F(Chipset, ARuntimeDriversPcdServicesMoveWithTheAddressMap) {
  bed.protocols.Find<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle())->ImageCodeType =
      EfiRuntimeServicesCode;
  bed.tables.runtime.ConvertPointer = [](size_t, void** pointer) EFIAPI {
    *pointer = PointerTo(AddressOf(*pointer) + MiB);
    return EFI_SUCCESS;
  };
  ASSERT_OK(PcdAccessLibConstructor());
  const uint64_t physical = AddressOf(GetPcdProtocol());
  bed.events.SignalGroup(EFI_EVENT_GROUP_VIRTUAL_ADDRESS_CHANGE);
  EXPECT_EQ(AddressOf(GetPcdProtocol()), physical + MiB);
}

}  // namespace
}  // namespace qyx::test
