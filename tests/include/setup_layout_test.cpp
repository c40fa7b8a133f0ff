#include "include/setup_variable.h"

#include <vector>

#include "tests/support/expect.h"

namespace qyx::test {
namespace {

using Places = std::vector<SetupFieldPlace>;

// The same checks the build makes of every layout, on layouts written to break them.
size_t Clash(const Places& places, size_t size) {
  std::array<SetupFieldPlace, 4> fixed{};
  EXPECT_LE(places.size(), fixed.size());
  std::ranges::copy(places, fixed.begin());
  // Unused entries are empty fields at the end of the variable, which claim nothing.
  for (size_t i = places.size(); i < fixed.size(); ++i)
    fixed[i] = {static_cast<uint16_t>(size), 0};
  return FirstClash(fixed, size);
}

TEST(SetupLayout, FindsTheFirstByteThatTwoFieldsOrTheEndClaim) {
  const struct {
    const char* what;
    Places places;
    size_t expected;
  } cases[] = {
      {"apart", {{10, 1}, {20, 2}}, NoClash},
      {"touching", {{10, 2}, {12, 4}}, NoClash},
      {"ending at the end", {{1198, 2}}, NoClash},
      {"one byte shared", {{10, 2}, {11, 1}}, 11},
      {"declared in another order", {{200, 1}, {125, 2}, {126, 1}}, 126},
      {"inside a wide one", {{1032, 48}, {1040, 1}, {1024, 1}}, 1040},
      {"the same byte twice", {{110, 1}, {110, 1}}, 110},
      {"past the end", {{1199, 2}}, 1200},
      {"wholly past the end", {{1300, 1}}, 1300},
  };
  for (const auto& row : cases)
    EXPECT_EQ(Clash(row.places, 1200), row.expected) << row.what;
}

TEST(SetupLayout, ListsTheBytesNoFieldClaims) {
  constexpr std::array<SetupFieldPlace, 3> places{{{6, 1}, {2, 2}, {7, 3}}};
  constexpr auto free = FreeRuns(places, 12);
  ASSERT_EQ(free.count, 3u);
  const std::pair<int, int> runs[] = {{0, 2}, {4, 2}, {10, 2}};
  for (size_t i = 0; i < free.count; ++i) {
    const std::pair<int, int> run{free.runs[i].offset, free.runs[i].width};
    EXPECT_EQ(run, runs[i]);
  }

  constexpr std::array<SetupFieldPlace, 1> whole{{{0, 12}}};
  EXPECT_EQ(FreeRuns(whole, 12).count, 0u);
}

// These variables are stored, and the platform's own firmware shares them: a field moved to a byte
// that no other claims passes the build and reads another setting. The board's own fields, from
// `language` on, may move.
TEST(SetupLayout, KeepsTheStoredPlaceOfEveryFieldThatTheFirmwareShares) {
  const struct {
    const char* what;
    SetupFieldPlace field;
    SetupFieldPlace stored;
  } cases[] = {
      {"Setup: connect-all switch", SetupFields.option101, {101, 1}},
      {"Setup: native resolution", SetupFields.nativeResolution, {110, 1}},
      {"Setup: option 121", SetupFields.option121, {121, 1}},
      {"Setup: option 125", SetupFields.option125, {125, 2}},
      {"Setup: PCIe wake", SetupFields.pcieWake, {134, 1}},
      {"Setup: RTC wake mode", SetupFields.rtcWakeMode, {136, 1}},
      {"Setup: RTC wake time", SetupFields.rtcWakeTime, {137, 3}},
      {"Setup: RTC wake day", SetupFields.rtcWakeDay, {140, 1}},
      {"Setup: power-on password", SetupFields.powerOnPassword, {159, 1}},
      {"Setup: flash tool check", SetupFields.flashToolCheck, {238, 1}},
      {"Setup: first legacy switch", SetupFields.legacySwitchFirst, {260, 1}},
      {"Setup: second legacy switch", SetupFields.legacySwitchSecond, {261, 1}},
      {"Setup: IPv4 first", SetupFields.ipv4First, {262, 1}},
      {"Setup: fast boot switch", SetupFields.fastBootSwitch, {296, 1}},
      {"Setup: USB legacy SMIs", SetupFields.usbLegacySmiOff, {404, 1}},
      {"Setup: RTC alarm in S5", SetupFields.rtcAlarmOnS5, {408, 1}},
      {"Setup: graphics mode", SetupFields.graphicsMode, {426, 1}},
      {"platform Setup: PCIe wake kept", PlatformSetupFields.keepPcieWakeDisable, {25, 1}},
      {"platform Setup: wake device", PlatformSetupFields.wakeDevice, {1294, 1}},
      {"platform Setup: wake capable", PlatformSetupFields.wakeCapable, {1879, 1}},
      {"platform Setup: sleep service", PlatformSetupFields.sleepServiceArgument, {1884, 4}},
      {"SaSetup: PEG mode", SaSetupFields.pegMode, {57, 1}},
      {"SaSetup: primary display", SaSetupFields.primaryDisplay, {186, 1}},
      {"PchSetup: first PMC veto", PchSetupFields.firstPmcVeto, {1536, 1}},
      {"PchSetup: second PMC veto", PchSetupFields.secondPmcVeto, {1713, 1}},
      {"SetupCpuFeatures: SMM features", SetupCpuFeaturesFields.smmFeatures, {35, 4}},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(row.field.offset, row.stored.offset) << row.what;
    EXPECT_EQ(row.field.width, row.stored.width) << row.what;
  }

  const struct {
    const char* what;
    size_t size;
    size_t stored;
  } sizes[] = {
      {"Setup", SetupVariable.size, 1200},
      {"platform Setup", PlatformSetupVariable.size, 2431},
      {"SaSetup", SaSetupVariable.size, 1061},
      {"MeSetup", MeSetupVariable.size, 49},
      {"CpuSetup", CpuSetupVariable.size, 555},
      {"PchSetup", PchSetupVariable.size, 1734},
      {"SetupCpuFeatures", SetupCpuFeaturesVariable.size, 47},
  };
  for (const auto& row : sizes)
    EXPECT_EQ(row.size, row.stored) << row.what;
}

TEST(SetupLayout, ReadsAFieldOnlyFromACopyThatHoldsIt) {
  Blob setup(SetupFields.option125.End());
  setup[125] = 0x34;
  setup[126] = 0x12;
  EXPECT_EQ(Must(SetupFields.option125.In(setup)), 0x1234);
  EXPECT_STATUS(SetupFields.option125.In(ByteSpan(setup).first(126)), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(SetupFields.option125.Store(MutableByteSpan(setup).first(126), 1),
                EFI_INVALID_PARAMETER);
  EXPECT_OK(
      SetupFields.rtcWakeTime.Store(setup = Blob(200), {.hour = 6, .minute = 30, .second = 9}));
  EXPECT_EQ(Blob(setup.begin() + 137, setup.begin() + 140), (Blob{6, 30, 9}));
}

}  // namespace
}  // namespace qyx::test
