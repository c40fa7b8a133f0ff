// Device contexts and displays, through the protocol.
#include <gmock/gmock.h>

#include <climits>

#include "library/graphics/rectangle.h"
#include "platform/uefi/hii_protocols.h"
#include "tests/support/expect.h"
#include "tests/support/pictures/screenshot.h"
#include "tests/support/windows/window_bed.h"

namespace qyx::test {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

// Colours hold alpha in the top byte, then red, green and blue.
constexpr Color Black = 0xFF000000;
constexpr Color White = 0xFFFFFFFF;
constexpr Color Red = 0xFFFF0000;
constexpr Color Blue = 0xFF0000FF;
// Right and bottom are exclusive: the last pixel is at 639, 239.
constexpr Rect Everything{0, 0, 640, 240};

class ContextTest : public testing::Test, protected WindowBed {
 protected:
  // Painting the screen white and then dropping the areas sent for it lets a test see just its own
  // drawing.
  ContextTest() : WindowBed{{Everything.right, Everything.bottom}} {
    Fill(Everything, White);
    Pump();
    TakeSentAreas();
  }

  void Fill(const Rect& rect, Color color) { manager.FillRect(screen, &rect, color); }

  // Drawing reaches the display when the messages are pumped, so a screenshot without that could
  // show an older picture.
  Picture Shown() {
    Pump();
    return Screenshot(display);
  }

  // Draws colours, given row by row, as an image stretched over the rectangle. Their number has to
  // be a multiple of the width, as the height is the quotient.
  void Stretch(const Rect& rect, std::vector<Color> colors, uint16_t width) {
    const EFI_IMAGE_INPUT input{
        .Width = width,
        .Height = static_cast<uint16_t>(colors.size() / width),
        .Bitmap = reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(colors.data())};
    ImageObject* image = manager.CreateImage(&input);
    EXPECT_TRUE(manager.StretchDrawImage(screen, rect.left, rect.top, rect.Width(), rect.Height(),
                                         0, 0, image->width, image->height, image));
    // Asks for the full width starting from column 1, one column more than the image has, and must
    // be refused.
    EXPECT_FALSE(manager.StretchDrawImage(screen, 0, 0, 9, 9, 1, 0, image->width, 1, image));
    image->Release(image);
  }

  std::vector<Color> Row(int32_t y, int32_t width) {
    const Picture picture = Shown();
    std::vector<Color> colors;
    colors.reserve(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x)
      colors.push_back(picture.At(x, y));
    return colors;
  }

  // A length of -1 means that the text ends at its null. The result depends on the font height set
  // at the time of the call.
  int32_t Width(const char16_t* text) {
    Size size{};
    manager.GetTextExtentPoint32(screen, text, -1, &size);
    return size.width;
  }

  // The context of the whole screen. It is initialised after the WindowBed base, which provides
  // the manager, and before the constructor's body draws with it.
  DeviceContext* screen = manager.GetDC(nullptr);
};

TEST_F(ContextTest, OnlyWhatIsInsideTheClipIsDrawnAndSent) {
  for (const Rect& rect : {Rect{10, 10, 50, 50}, Rect{30, 0, 90, 40}}) {
    GraphicsObject* region = manager.CreateRectRgnIndirect(&rect);
    manager.ExtSelectClipRgn(screen, region, ClipMode::Intersect);
    // The region is deleted while its clip is in force, so the context may not depend on the
    // caller's object.
    manager.DeleteObject(region);
  }
  Fill(Everything, Red);
  // The two clips meet in x from 30 to 50 and y from 10 to 40.
  EXPECT_EQ(Shown().BoundsOfAllBut(White), (Rect{30, 10, 50, 40}));
  EXPECT_THAT(TakeSentAreas(), ElementsAre(Rect{30, 10, 50, 40}));

  manager.SelectClipRgn(screen, nullptr);
  Fill({0, 0, 5, 5}, Red);
  // Reaches beyond the right and bottom edges, so the area sent is cut at 640 and 240. The two
  // fills lie far apart and must not be merged into one large area.
  Fill({600, 200, 700, 300}, Red);
  Pump();
  EXPECT_THAT(TakeSentAreas(), UnorderedElementsAre(Rect{0, 0, 5, 5}, Rect{600, 200, 640, 240}));
}

TEST_F(ContextTest, AFillCoversItsAreaExactlyWhateverTheColour) {
  // Colours of four equal bytes are written a byte at a time, the others a pixel at a time.
  for (const Color color : {Color{0}, Color{0x7F7F7F7F}, Red, Color{0xFF7F7F7F}, Black}) {
    SCOPED_TRACE(color);
    Fill(Everything, White);
    Fill({13, 7, 50, 9}, color);
    // Both this and the next fill would reach down to row 30 if drawn, and so widen the bounds
    // checked below.
    Fill({20, 8, 20, 30}, color);  // empty
    Fill({31, 8, 30, 30}, color);  // turned over
    const Picture picture = Shown();
    EXPECT_EQ(picture.BoundsOfAllBut(White), (Rect{13, 7, 50, 9}));
    EXPECT_EQ(picture.At(13, 7), picture.At(49, 8));
    EXPECT_NE(picture.At(13, 7), White);
  }
}

TEST_F(ContextTest, ManySmallChangesAllReachTheDisplay) {
  // The squares are 15 pixels apart in x, so none covers another, and the remainder keeps them
  // above row 232. Step 7 lands at 105, 29.
  for (int32_t step = 0; step < 40; ++step)
    Fill(RectAt({step * 15, step * 37 % 230}, {3, 3}), Red);
  const Picture picture = Shown();
  for (int32_t step = 0; step < 40; ++step)
    EXPECT_EQ(picture.At(step * 15, step * 37 % 230), Red);
}

TEST_F(ContextTest, ABitmapIsCopiedOrBlendedAndOutlivesAnEarlyDelete) {
  const LeakCheck leaks;
  DeviceContext* memory = manager.CreateCompatibleDC(screen);
  GraphicsObject* bitmap = manager.CreateCompatibleBitmap(screen, 2, 1);
  manager.SelectObject(memory, bitmap);
  // The bitmap is still selected, so it must live on until its context is deleted, and the leak
  // check then wants it gone.
  manager.DeleteObject(bitmap);
  const Rect first{0, 0, 1, 1};
  manager.FillRect(memory, &first, 0x80000000);

  // The source has one row of two pixels, so the 9 by 9 request is cut to that. Black at alpha
  // 0x80 leaves 127 of white's 255, which is 0x7F; the second pixel was never filled and is
  // transparent, so white stays.
  manager.BitBlt(screen, 0, 0, 9, 9, memory, 0, 0, BlitMode::AlphaBlend);
  // Starts at the second pixel, so one is left to copy. Its alpha is ignored, and it shows as
  // black.
  manager.BitBlt(screen, 3, 0, 9, 9, memory, 1, 0, BlitMode::Copy);
  EXPECT_THAT(Row(0, 5), ElementsAre(0xFF7F7F7F, White, White, Black, White));
  manager.DeleteDC(memory);
}

TEST_F(ContextTest, StretchingInterpolatesAveragesAndLeavesNoFringe) {
  Stretch({0, 0, 4, 1}, {Black, White}, 2);
  // Sampling goes by pixel centres: the four targets fall at -0.25, 0.25, 0.75 and 1.25 in the
  // source. The outer two are held at the edge colours, and the inner two mix a quarter and three
  // quarters of white, 0x40 and 0xBF.
  EXPECT_THAT(Row(0, 4), ElementsAre(Black, 0xFF404040, 0xFFBFBFBF, White));

  Stretch({0, 1, 2, 2}, {Black, White, Red, Red, Black, White, Red, Red}, 4);
  // Each target pixel averages a block of two by two: two black and two white give 0x80, four red
  // give red.
  EXPECT_THAT(Row(1, 2), ElementsAre(0xFF808080, Red));

  // The transparent pixel is black, which must not show between the white one and the white screen.
  Stretch({0, 2, 16, 3}, {White, 0}, 2);
  EXPECT_THAT(Row(2, 16), testing::Each(White));
}

TEST_F(ContextTest, AnImageRepaintedInPiecesHasNoSeams) {
  const std::vector<Color> colors{Red, Blue, Red, Blue, Black, White, Blue, 0x80FF0000};
  Stretch({-7, -5, 90, 71}, colors, 2);
  const Picture whole = Shown();

  // The last colour is half transparent, so drawing over the first picture would blend it twice.
  Fill(Everything, White);
  // Together these cover the visible part of the image, which ends at 90, 71.
  for (const Rect& piece : {Rect{0, 0, 33, 29}, Rect{33, 0, 99, 29}, Rect{0, 29, 99, 99}}) {
    GraphicsObject* region = manager.CreateRectRgnIndirect(&piece);
    manager.SelectClipRgn(screen, region);
    manager.DeleteObject(region);
    Stretch({-7, -5, 90, 71}, colors, 2);
  }
  EXPECT_EQ(Shown(), whole);
}

TEST_F(ContextTest, ExtremeNumbersDoNoHarm) {
  for (const int32_t place : {INT_MIN, -1, INT_MAX}) {
    for (const int32_t size : {INT_MIN, 0, INT_MAX}) {
      screen->font->height = size;
      manager.TextOut(screen, place, place, u"W@简", -1);
      manager.Rectangle(screen, place, size, size, place);
      manager.BitBlt(screen, place, place, size, size, screen, size, place, BlitMode::Copy);
      // No combination gives a usable size: one side is zero or negative, or both are INT_MAX.
      EXPECT_EQ(manager.CreateCompatibleBitmap(screen, size, place), nullptr);
    }
  }
  // Each source pixel is stretched over 100 million columns, and the screen must still come out
  // red from edge to edge.
  Stretch({-100'000'000, -100'000'000, 100'000'000, 100'000'000}, {Red, Red}, 2);
  EXPECT_EQ(Shown().BoundsOfAllBut(Red), Rect{});
}

TEST_F(ContextTest, TextLooksRightFromTheSmallestSizeToTheLargest) {
  int32_t y = 4;
  for (const int32_t height : {9, 14, 19, 24, 29, 40}) {
    screen->font->height = height;
    manager.TextOut(screen, 4, y, u"Secure Boot jÉü 27°C ↑↓←→ 0x1F 简体中文 \u0E01", -1);
    y += height + 4;
  }
  EXPECT_PICTURE(Shown().Cropped({0, 0, 640, y}), "text_sizes");
}

TEST_F(ContextTest, TextStaysInItsExtent) {
  // The two special characters and the carriage return take no width.
  EXPECT_EQ(Width(u"\uFFF1Ab\uFFF0\r"), Width(u"A") + Width(u"b"));
  EXPECT_LT(2 * Width(u"i"), Width(u"W"));
  for (int32_t height = 9; height <= 40; ++height) {
    SCOPED_TRACE(height);
    screen->font->height = height;
    const Rect area{0, 0, 160, 60};
    Fill(area, White);
    manager.TextOut(screen, 10, 10, u"Hgy(中", -1);
    const Rect ink = Shown().Cropped(area).BoundsOfAllBut(White);
    EXPECT_TRUE(ContainsRect(RectAt({10, 10}, {Width(u"Hgy(中"), height}), ink));
    // Keeps a blank or tiny text from passing; at height 9 the ink must be at least 6 rows high.
    EXPECT_GE(ink.Height(), height * 3 / 4);
  }
}

TEST_F(ContextTest, TheGlyphCacheSurvivesOverflowAndEveryGlyphAtTheLargestSize) {
  const int32_t before = Width(u"Wi");
  screen->font->height = 256;
  // Draws 352 characters at height 256, then 4352 others at height 19. The width measured at the
  // start must come out the same afterwards.
  for (char16_t character = u' '; character < 0x180; ++character)
    manager.TextOut(screen, 0, 0, &character, 1);
  screen->font->height = 19;
  for (char16_t character = 0x1000; character < 0x2100; ++character)
    manager.TextOut(screen, 0, 0, &character, 1);
  EXPECT_EQ(Width(u"Wi"), before);
}

TEST_F(ContextTest, EveryDisplayShowsThePicture) {
  FakeGraphics larger{{{700, 260}}};
  FakeGraphics smaller{{{100, 100}}};
  EXPECT_OK(manager.AddDisplay(&larger));
  EXPECT_OK(manager.AddDisplay(&smaller));
  // A larger display shows the picture centred in black: (700 - 640) / 2 = 30 and (260 - 240) / 2
  // = 10.
  EXPECT_EQ(Screenshot(larger).BoundsOfAllBut(Black), Translated(Everything, 30, 10));

  EXPECT_OK(manager.RemoveDisplay(&display));
  Fill({90, 90, 120, 120}, Red);
  // The removed display keeps its last picture, without the new square.
  EXPECT_EQ(Shown().BoundsOfAllBut(White), Rect{});
  // Pixel 119, 119 of the picture, the last one of the square, moved by 30 and 10. The smaller
  // display is not centred but shows the top left part, which cuts the square at 100.
  EXPECT_EQ(Screenshot(larger).At(149, 129), Red);
  EXPECT_EQ(Screenshot(smaller).BoundsOfAllBut(White), (Rect{90, 90, 100, 100}));
}

}  // namespace
}  // namespace qyx::test
