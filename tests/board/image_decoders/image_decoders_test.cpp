/*
 * Decodes the same small picture from five file formats through the board's decoder service. The
 * fixture starts the service once per test and holds one sample file per format. One test checks
 * the corners of the decoded pixels, the other that a decoder turns down cut-off files and files
 * of the other formats.
 */
#include "board/services/image_decoders/image_decoders.h"

#include "library/image_decoding/image_decoding.h"
#include "tests/board/image_decoders/corner_bmp.h"
#include "tests/board/image_decoders/corner_gif.h"
#include "tests/board/image_decoders/corner_jpg.h"
#include "tests/board/image_decoders/corner_png.h"
#include "tests/board/image_decoders/corner_tga.h"
#include "tests/support/expect.h"

namespace qyx::test {
namespace {

class ImageDecodersTest : public BedTest {
 protected:
  ImageDecodersTest() { EXPECT_OK(bed.LoadDxe(StartOnce<board::ImageDecoders>)); }

  // Blue, 32 x 16, with the top left quarter red.
  const std::array<std::pair<ImageFormat, ByteSpan>, 5> files{{{ImageFormat::Bmp, CornerBmp},
                                                               {ImageFormat::Gif, CornerGif},
                                                               {ImageFormat::Jpeg, CornerJpg},
                                                               {ImageFormat::Format4, CornerPng},
                                                               {ImageFormat::Tga, CornerTga}}};
};

TEST_F(ImageDecodersTest, GiveThePixelsTopRowFirst) {
  // The tolerance is applied to each format, not just to the lossy one, so a red of 239 still
  // passes.
  constexpr int JpegLoss = 16;
  for (const auto& [format, file] : files) {
    SCOPED_TRACE(std::to_underlying(format));
    // Declared before the image, so it is destroyed after it and counts the pixels as given back.
    const LeakCheck leaks;
    const DecodedImage image = Must(DecodeImage(format, file));
    ASSERT_EQ(image.width, 32u);
    ASSERT_EQ(image.height, 16u);
    EXPECT_NEAR(image.pixels[0].Red, 255, JpegLoss);
    EXPECT_NEAR(image.pixels[0].Blue, 0, JpegLoss);
    EXPECT_NEAR(image.pixels[31].Blue, 255, JpegLoss);
    // Index 480 is the first pixel of the bottom row. It would be red, and pixel 0 blue, if the
    // rows came bottom first.
    EXPECT_NEAR(image.pixels[15 * 32].Blue, 255, JpegLoss);
  }
}

TEST_F(ImageDecodersTest, RefuseOtherFormatsAndBrokenHeaders) {
  for (const auto& [format, file] : files) {
    SCOPED_TRACE(std::to_underlying(format));
    const LeakCheck leaks;
    EXPECT_FALSE(DecodeImage(format, file.first(5)));
    // Tries the 25 pairs of decoder and file; just the five that match may succeed.
    for (const auto& [otherFormat, otherFile] : files)
      EXPECT_EQ(Succeeded(DecodeImage(format, otherFile).Status()), otherFormat == format);
  }
}

}  // namespace
}  // namespace qyx::test
