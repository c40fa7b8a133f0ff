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
