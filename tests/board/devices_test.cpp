// The models must be as unforgiving as the hardware, or the tests that use them prove nothing.
#include "tests/support/expect.h"

namespace qyx::test {
namespace {

using DeviceModels = BedTest;

TEST_F(DeviceModels, FlashOnlyClearsBitsAndErasesWholeSectors) {
  board::NorFlash& cells = bed.devices.flash.cells;
  EXPECT_TRUE(cells.Program(0x1000, Blob{0xF0}));
  EXPECT_TRUE(cells.Program(0x1000, Blob{0x3C}));
  EXPECT_FALSE(cells.Erase(0x800, 0x1000));
  EXPECT_FALSE(cells.Erase(0x1000, 0x800));
  EXPECT_FALSE(cells.Program(board::NorFlash::Size - 1, Blob(2)));
  bed.devices.Reset();
  EXPECT_EQ(cells.Read(0x1000), 0x30);

  EXPECT_TRUE(cells.Erase(0x1000, 0x1000));
  EXPECT_TRUE(cells.Program(0x1001, Blob{0}));
  EXPECT_EQ(cells.Read(0x1000), 0xFF);
}

TEST_F(DeviceModels, TheEcLosesAByteThatIsNotWaitedFor) {
  board::EmbeddedController& ec = bed.devices.ec;
  ec.Write(0x66, 0x59);
  ec.Write(0x62, 0xE8);
  EXPECT_FALSE(ec.acpiMode);
  ec.Read(0x62);
  EXPECT_EQ(ec.main.violations, 2U);
}

}  // namespace
}  // namespace qyx::test
