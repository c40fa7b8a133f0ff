#include "update/capsule_delivery/progress_bar.h"

#include <gmock/gmock.h>

#include "board/services/image_decoders/image_decoders.h"
#include "tests/support/expect.h"
#include "tests/support/fake_graphics.h"
#include "update/capsule_delivery/stretch.h"

namespace qyx::capsule_delivery {
namespace {

using testing::ElementsAre;
using Transfer = test::FakeGraphics::Transfer;

class ProgressBarTest : public test::BedTest {
 protected:
  std::vector<Transfer> Draw(test::FakeGraphics::Resolution mode,
                             const std::vector<size_t>& reports) {
    test::FakeGraphics display{{mode}};
    bed.tables.system.ConsoleOutHandle = display.handle;
    const test::LeakCheck leaks;
    ProgressBar bar;
    for (const size_t percent : reports)
      (void)bar.UpdateProgressBar(percent);
    return display.transfers;
  }
};

TEST_F(ProgressBarTest, DrawsAFrameForEachCapsuleAndAFillForEachChange) {
  ASSERT_OK(bed.LoadDxe(StartOnce<board::ImageDecoders>));
  const auto small = [](size_t width) {
    return Transfer{EfiBltBufferToVideo, 341, 512, width, 30};
  };
  EXPECT_THAT(Draw({1024, 768}, {0, 0, 50, 50, 80, 5, 5000}),
              ElementsAre(small(341), small(170), small(272), small(341), small(17), small(341)));
  EXPECT_THAT(Draw({1920, 1080}, {0}),
              ElementsAre(Transfer{EfiBltBufferToVideo, 640, 720, 640, 44}));
}

TEST_F(ProgressBarTest, DrawsNothingWithoutADecoderOrADisplay) {
  EXPECT_THAT(Draw({1024, 768}, {0, 50}), testing::IsEmpty());
  ASSERT_OK(bed.LoadDxe(StartOnce<board::ImageDecoders>));
  bed.tables.system.ConsoleOutHandle = nullptr;
  EXPECT_STATUS(ProgressBar{}.UpdateProgressBar(50), EFI_UNSUPPORTED);
}

TEST(Stretch, KeepsTheEdgesAndRepeatsWhatRoundingLoses) {
  std::vector<Pixel> source(175);
  for (size_t x = 0; x < source.size(); ++x)
    source[x].Blue = static_cast<uint8_t>(x);
  const struct {
    size_t width, x, from;
  } cases[] = {{320, 14, 14}, {320, 115, 65}, {320, 305, 160}, {320, 319, 174}, {20, 14, 14},
               {20, 15, 160}, {31, 15, 15},   {34, 18, 165},   {35, 19, 148},   {38, 22, 155}};
  for (const auto& [width, x, from] : cases) {
    std::vector<Pixel> row(width, {.Reserved = 7});
    ASSERT_OK(StretchImage(row, {width, 1}, source, {175, 1}));
    EXPECT_EQ(row[x], (Pixel{static_cast<uint8_t>(from), 0, 0, 7})) << width << " at " << x;
  }

  std::vector<Pixel> row(40);
  ASSERT_OK(StretchImage(row, {40, 1}, source, {10, 1}));
  EXPECT_EQ(row[20].Blue, 9);
  EXPECT_STATUS(StretchImage(row, {41, 1}, source, {175, 1}), EFI_BUFFER_TOO_SMALL);
  EXPECT_STATUS(StretchImage({}, {0, 0}, source, {175, 1}), EFI_INVALID_PARAMETER);
}

}  // namespace
}  // namespace qyx::capsule_delivery
