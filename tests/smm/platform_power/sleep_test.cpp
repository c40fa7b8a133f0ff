#include "include/secure_flash.h"
#include "tests/smm/platform_power/power_fixture.h"

namespace qyx::platform_power {
namespace {

class Sleep : public PowerTest {
 protected:
  void SetClock(uint8_t hour, uint8_t minute, uint8_t second) {
    cmos[4] = hour;
    cmos[2] = minute;
    cmos[0] = second;
    cmos[5] = cmos[3] = cmos[1] = 0xEE;
  }
  std::array<uint8_t, 3> Alarm() const { return {cmos[5], cmos[3], cmos[1]}; }
  bool AlarmWakes() const { return (cmos[0x0B] & 0x20) != 0 && (pm.pm1Enable & 0x0400) != 0; }
};

TEST(PowerSleep, EachStateCallsItsOemServices) {
  // The sleep service needs all four of its conditions.
  for (int unmet = 0; unmet <= 4; ++unmet) {
    test::TestBed bed;
    PowerPlatform platform{bed};
    bed.pcds.Set(SleepServiceGatePcd, unmet != 1);
    bed.pcds.Set(SleepServiceModePcd, uint8_t(unmet != 2 ? 2 : 1));
    bed.pcds.Set(NoWakeCapabilityPcd, unmet == 3);
    platform.Stored(PlatformSetupVariable)[1879] = unmet != 4;
    platform.Stored(PlatformSetupVariable)[1887] = 0x77;
    platform.settings.oem = {
        .prepareSleep = [](EFI_SLEEP_TYPE type, uint32_t argument) { Mark(argument >> 16 | type); },
        .enterS1 = [] { Mark(1); },
        .enterS3 = [] { Mark(3); },
        .enterS5 = [] { Mark(5); }};
    platform.Boot();
    for (const auto state : {PowerEvent::S1, PowerEvent::S3, PowerEvent::S4, PowerEvent::S5})
      platform.Raise(state);
    if (unmet == 0) {
      EXPECT_THAT(platform.PostCodes(),
                  ElementsAre(0xA1, 1, 0xA3, 0x7703, 3, 0xA4, 0x7704, 0xA5, 0x7705, 5));
    } else {
      EXPECT_THAT(platform.PostCodes(), ElementsAre(0xA1, 1, 0xA3, 3, 0xA4, 0xA5, 5));
    }
  }
}

TEST(PowerSleep, WakeEnablesFollowTheStateAndTheSettings) {
  using enum PowerEvent;
  struct Case {
    PowerEvent state;
    uint8_t pcieWake, keepDisable;
    bool gpePcd;
    uint16_t before, pm1Enable;
    uint32_t gpeEnable;
  };
  for (const Case& row : std::initializer_list<Case>{
           {S1, 0, 0, true, 0x4100, 0x4100, 0},
           {S3, 0, 0, false, 0x4100, 0x0100, 0},
           {S3, 0, 1, true, 0x4100, 0x4100, 0x8000},
           {S4, 0, 0, true, 0x0100, 0x0100, 0x8000},
           {S4, 0, 1, false, 0x0100, 0x4100, 0},
           {S4, 1, 1, false, 0x0100, 0x0100, 0},
           {S5, 0, 0, true, 0x0100, 0x4100, 0x2000},
           {S5, 1, 0, false, 0x4100, 0x0100, 0x2000},
       }) {
    test::TestBed bed;
    PowerPlatform platform{bed};
    platform.Stored(SetupVariable)[134] = row.pcieWake;
    platform.Stored(PlatformSetupVariable)[25] = row.keepDisable;
    bed.pcds.Set(SleepGpePcd, row.gpePcd);
    platform.Boot();
    platform.pm.pm1Enable = row.before;
    platform.Raise(row.state);
    EXPECT_EQ(platform.pm.pm1Enable, row.pm1Enable);
    EXPECT_EQ(bed.devices.power.gpeEnable, row.gpeEnable);
    EXPECT_THAT(bed.variables.writes, IsEmpty());
  }
}

TEST(PowerSleep, S5ArmsTheAlarmOfTheSetup) {
  struct Case {
    Blob bytes136;
    uint8_t byte408, oldD;
    Blob registers531BD;
  };
  for (const Case& row : std::initializer_list<Case>{
           {{2, 6, 30, 0, 7}, 0, 0x00, {0x06, 0x30, 0x00, 0x22, 0x87}},
           {{2, 23, 59, 45, 31}, 0, 0x4E, {0x23, 0x59, 0x45, 0x22, 0xF1}},
           {{1, 6, 30, 0, 7}, 0, 0x00, {0x06, 0x30, 0x00, 0x22, 0x00}},
           {{3, 6, 30, 0, 7}, 0, 0x00, {0, 0, 0, 0x02, 0}},
           {{0, 6, 30, 0, 7}, 1, 0x00, {0, 0, 0, 0x22, 0}},
       }) {
    test::TestBed bed;
    PowerPlatform platform{bed};
    std::ranges::copy(row.bytes136, &platform.Stored(SetupVariable)[136]);
    platform.Stored(SetupVariable)[408] = row.byte408;
    platform.Boot();
    auto& cmos = platform.cmos;
    cmos[0x0B] = 0x02;
    cmos[0x0D] = row.oldD;
    platform.pm.pm1Status = 0x0400;
    platform.Raise(PowerEvent::S5);
    EXPECT_EQ((Blob{cmos[5], cmos[3], cmos[1], cmos[0x0B], cmos[0x0D]}), row.registers531BD);
    EXPECT_EQ((platform.pm.pm1Enable & 0x0400) != 0, cmos[0x0B] == 0x22);
    EXPECT_EQ(platform.pm.pm1Status == 0, cmos[5] != 0);
  }
}

TEST_F(Sleep, AStagedImageWakesFromS3ThreeSecondsLater) {
  Boot();
  SetClock(0x23, 0x59, 0x58);
  Raise(PowerEvent::S3);
  Store(SecureFlashInfoVariable, SecureFlashInfo{.compressed = 1});
  Raise(PowerEvent::S3);
  Store(SecureFlashInfoVariable, SecureFlashInfo{.ready = 1});
  devices.legacy.clockUpdateReads = UINT32_MAX;
  Raise(PowerEvent::S3);
  EXPECT_THAT(Alarm(), ElementsAre(0xEE, 0xEE, 0xEE));
  EXPECT_FALSE(AlarmWakes());

  devices.legacy.clockUpdateReads = 20;
  Raise(PowerEvent::S3);
  EXPECT_THAT(Alarm(), ElementsAre(0, 0, 1));
  EXPECT_TRUE(AlarmWakes());
  SetClock(0x09, 0x59, 0x59);
  Raise(PowerEvent::S3);
  EXPECT_THAT(Alarm(), ElementsAre(0x10, 0, 2));

  cmos[0x0B] = 0x04;  // Binary
  SetClock(23, 59, 58);
  Raise(PowerEvent::S3);
  EXPECT_THAT(Alarm(), ElementsAre(0, 0, 1));
  SetClock(17, 42, 28);
  Raise(PowerEvent::S3);
  EXPECT_THAT(Alarm(), ElementsAre(17, 42, 31));
  EXPECT_OK(bed.RunInSmi([] { return ArmSecureFlashWake(0x10); }));
  EXPECT_THAT(Alarm(), ElementsAre(17, 42, 29));
}

TEST_F(Sleep, TheWakePadGetsItsEventButNotItsConfiguration) {
  Stored(PlatformSetupVariable)[1294] = 6;
  bed.pcds.Set(WakePadPcd, 0x090B0003U);
  Boot();
  Raise(PowerEvent::S3);
  EXPECT_EQ(devices.power.gpeEnable, 0x8000U);
  EXPECT_EQ(devices.gpio.At(0x6A, 0x730), 0U);
}

TEST_F(Sleep, TheFastBootSwitchIsMirroredOnChange) {
  Boot();
  Raise(PowerEvent::S4);
  EXPECT_EQ(devices.extendedCmos.bytes[0x7B], 0x7B);
  EXPECT_EQ(devices.extendedCmos.bytes[0x7C], 0);

  Store(FastBootSwitchVariable, uint32_t{3});
  Stored(SetupVariable).assign(296, 9);
  Raise(PowerEvent::S4);
  EXPECT_THAT(bed.variables.writes, IsEmpty());
  EXPECT_THAT(devices.ec.mainCommands.Entries(), IsEmpty());

  Stored(SetupVariable).assign(300, 9);
  Raise(PowerEvent::S5);
  Raise(PowerEvent::S5);
  EXPECT_EQ(Stored(SetupVariable), test::Join(Blob(296, 9), Blob{3, 9, 9, 9}));
  EXPECT_EQ(bed.variables.writes.size(), 1U);
  EXPECT_EQ(devices.ec.ram[0x8D], 1);
  EXPECT_THAT(bed.hardware.WritesToPort(0x66), ElementsAre(0x80, 0x81, 0x80));
  EXPECT_EQ(devices.extendedCmos.bytes[0x7C], 0x7C);
}

TEST_F(Sleep, TheCmosIsBackedUpWhenAListedRangeDiffers) {
  settings.cmosBackup = true;
  Boot();
  cmos[0x20] = 1;
  devices.extendedCmos.bytes[0x20] = 2;
  devices.legacy.standardCmos.index = 0x80;
  Raise(PowerEvent::S3);
  ASSERT_EQ(Stored(CmosVariable).size(), 256U);
  EXPECT_EQ(Stored(CmosVariable)[0x20], 1);
  EXPECT_EQ(Stored(CmosVariable)[0xA0], 2);
  EXPECT_NE(devices.legacy.standardCmos.index & 0x80, 0);

  for (const auto& [offset, rewritten] : {std::pair{0x0F, false},
                                          {0x10, true},
                                          {0x3E, true},
                                          {0x40, false},
                                          {0x44, true},
                                          {0xFF, true}}) {
    bed.variables.writes.clear();
    Stored(CmosVariable)[offset] ^= 1;
    Raise(PowerEvent::S3);
    EXPECT_EQ(bed.variables.writes.size(), rewritten ? 1U : 0U) << offset;
  }
  Raise(PowerEvent::S4);
  EXPECT_EQ(Stored(CmosVariable)[0xFB], 0x7B);
  Raise(PowerEvent::S5);
  EXPECT_EQ(Stored(CmosVariable)[0xFC], 0x7C);
}

TEST_F(Sleep, TheGraphicsStateIsStoredOnChange) {
  settings.hybridGraphics = true;
  bed.smmProtocols.Install(graphics);
  Store(HybridGraphicsVariable, Blob{0, 5, 6, 0});
  Boot();
  graphics.firstState = 1;
  Raise(PowerEvent::S3);
  graphics.secondState = 2;
  Raise(PowerEvent::S4);
  Raise(PowerEvent::S4);
  graphics = {.discreteVendorId = 0x1002};
  Raise(PowerEvent::S3);
  EXPECT_THAT(Stored(HybridGraphicsVariable), ElementsAre(1, 5, 6, 2));
  EXPECT_EQ(bed.variables.writes.size(), 2U);
}

}  // namespace
}  // namespace qyx::platform_power
