// What the model's checks and services do only while an engine is attached.
#include "tests/formbrowser/browsing/user.h"

namespace qyx::test {
namespace {

using namespace ifr;

class OnDisplayTest : public testing::Test, protected User {
 protected:
  // With the record that ends the array.
  std::vector<BrowserConsoleDevice> ConsolesOf(int32_t engineNumber) {
    uint32_t count = 0;
    BrowserConsoleDevice* consoles = nullptr;
    EXPECT_OK(Service().GetConsoleDevices(&Service(), engineNumber, &count, &consoles));
    const Owned<BrowserConsoleDevice> block{consoles};
    return {consoles, consoles + count + 1};
  }
};

TEST_F(OnDisplayTest, AWarningLetsAChangePassAndAnInconsistencyDoesNot) {
  EnterForm(Numeric(Byte(1)).With(WarningIf(This() > Uint8(5), driver.Id(u"Hot")),
                                  InconsistentIf(This() > Uint8(9), driver.Id(u"Too hot"))));
  Change(1, 6);
  EXPECT_THAT(Dismiss(), ElementsAre(u"Hot"));
  EXPECT_EQ(Value(1), 6u);

  Change(1, 10);
  EXPECT_THAT(Dismiss(), ElementsAre(u"Too hot"));
  EXPECT_FALSE(engine.dialog);
  EXPECT_EQ(Value(1), 6u);
}

TEST_F(OnDisplayTest, EnginesLearnTheirNumbersAndConsoles) {
  EnterForm(Numeric(Byte(1)));
  uint32_t count = 0;
  uint32_t* numbers = nullptr;
  ASSERT_OK(Service().GetEngineIds(&Service(), &count, &numbers));
  EXPECT_THAT(Vector<uint32_t>::Adopt(numbers, count), ElementsAre(1));

  using testing::Field;
  const auto end = Field(&BrowserConsoleDevice::size, 0);
  const auto both = ElementsAre(Field(&BrowserConsoleDevice::handle, keyboard.handle),
                                Field(&BrowserConsoleDevice::handle, screenText.handle), end);
  EXPECT_THAT(ConsolesOf(1), both);
  EXPECT_THAT(ConsolesOf(BrowserServiceProtocol::AllEngines), both);
  EXPECT_THAT(ConsolesOf(2), ElementsAre(end));
}

}  // namespace
}  // namespace qyx::test
