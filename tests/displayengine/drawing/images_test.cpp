// Image drawing, colour effects, the image table and the theme.
#include "displayengine/toolkit/drawing/color_text.h"
#include "displayengine/toolkit/drawing/image_drawing.h"
#include "displayengine/toolkit/drawing/image_effects.h"
#include "displayengine/toolkit/drawing/image_table.h"
#include "displayengine/toolkit/drawing/theme.h"
#include "displayengine/toolkit/layouts/frame.h"
#include "displayengine/toolkit/markup/markup_loader.h"
#include "displayengine/toolkit/toolkit.h"
#include "include/browser_service.h"
#include "library/graphics/image_alpha.h"
#include "library/graphics/rectangle.h"
#include "platform/runtime/print.h"
#include "tests/displayengine/drawing/drawing_fixture.h"

namespace qyx::canvas {
namespace {

using test::Must;
using testing::ElementsAre;

constexpr Color Green = 0xFF00FF00;
constexpr Color Blue = 0xFF0000FF;

class TestImage : public EFI_IMAGE_INPUT {
 public:
  // The height follows from the pixel count, so four pixels of width 4 make one row. The base
  // reads `pixels.size()` before the vector is moved into `colors`, because bases are initialised
  // first.
  TestImage(uint16_t width, std::vector<Color> pixels, uint32_t flags = 0)
      : EFI_IMAGE_INPUT{flags, width, static_cast<uint16_t>(pixels.size() / width)},
        colors(std::move(pixels)) {
    // The bitmap borrows the vector's storage: a write to `colors` changes the image in place, and
    // the pixels last no longer than this object.
    Bitmap = reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(colors.data());
  }

  std::vector<Color> colors;
};

std::vector<Color> ColorsOf(const EFI_IMAGE_INPUT& image) {
  std::vector<Color> colors;
  std::ranges::transform(PixelsOf(image), std::back_inserter(colors), ColorOf);
  return colors;
}

TEST(Colors, ConvertToHsvAndBack) {
  const std::pair<Color, Hsv> exact[] = {
      {Black, {0, 0, 0}},           {0xFF333333, {0, 0, 20}},      {Red, {0, 100, 100}},
      {0xFFFFFF00, {60, 100, 100}}, {Green, {120, 100, 100}},      {0xFF00FFFF, {180, 100, 100}},
      {0xFF336699, {210, 66, 60}},  {0xFFFF00FF, {300, 100, 100}},
  };
  // In 0xFF336699 the channels run from 51 to 153, so the saturation is 102 / 153, or 66.7
  // percent, kept as 66. On the way back the lowest channel becomes 153 * 0.34 = 52, which is 0x34
  // instead of 0x33.
  for (const auto& [color, hsv] : exact) {
    EXPECT_EQ(RgbToHsv(color), hsv) << std::hex << color;
    // The saturation of the one that is not pure has been rounded down.
    EXPECT_EQ(HsvToRgb(hsv), color == 0xFF336699 ? 0xFF346699 : color);
  }
  EXPECT_EQ(HsvToRgb({360, 100, 100}), Red);
  // The hue wraps, 10 - 20 giving 350, and the value 90 + 11 is held at 100. A saturation of 5 - 6
  // also ends at 100, not at 0.
  EXPECT_EQ((Hsv{10, 5, 90} + HsvAdjustment{-20, -6, 11}), (Hsv{350, 100, 100}));
}

TEST(Rectangles, MeetOnlyWhereTheyShareAPixel) {
  Rect result{1, 1, 2, 2};
  // Right and bottom edges are exclusive, so rectangles that touch at x = 10 share no pixel. The
  // old content of `result` must be emptied as well.
  EXPECT_FALSE(IntersectRect(result, {0, 0, 10, 10}, {10, 0, 20, 10}));
  EXPECT_EQ(result, Rect{});
  // The first rectangle runs from 50 to 50 and has no width, so it adds nothing to the union.
  EXPECT_TRUE(UnionRect(result, {50, 50, 50, 90}, {1, 2, 3, 4}));
  EXPECT_EQ(result, (Rect{1, 2, 3, 4}));
  EXPECT_TRUE(PtInRect(result, {1, 2}));
  EXPECT_FALSE(PtInRect(result, {3, 2}));
}

class ImagesTest : public DrawingTest {
 protected:
  ImagesTest() : DrawingTest{{980, 430}} {}

  test::Picture Drawn(const Rect& rect, const EFI_IMAGE_INPUT& image, uint32_t style,
                      const Rect& insets = {}) {
    EXPECT_OK(DrawImageEx(context, rect, insets, &image, style, {}));
    return TakePicture().Cropped({0, 0, 40, 40});
  }
};

TEST_F(ImagesTest, PlacesAnImageInItsRectangle) {
  const TestImage image{4, {Red, Green, Blue, Black}};
  const Rect rect{10, 10, 20, 21};
  EXPECT_EQ(Drawn(rect, image, 0).BoundsOfAllBut(White), (Rect{10, 10, 14, 11}));
  // Half of the free space goes before the image: (10 - 4) / 2 = 3 to the left and (11 - 1) / 2 =
  // 5 above.
  EXPECT_EQ(Drawn(rect, image, ImageStyle::Center).BoundsOfAllBut(White), (Rect{13, 15, 17, 16}));
  EXPECT_EQ(Drawn(rect, image, ImageStyle::Stretch).BoundsOfAllBut(White), rect);

  // Four pixels centred in a width of two start at -1, which leaves the middle two. The white
  // third pixel shows that nothing is drawn past the rectangle.
  const test::Picture cropped = Drawn({0, 0, 2, 1}, image, ImageStyle::Center);
  EXPECT_THAT((std::array{cropped.At(0, 0), cropped.At(1, 0), cropped.At(2, 0)}),
              ElementsAre(Green, Blue, White));
  EXPECT_STATUS(DrawImageEx(context, rect, {}, nullptr, 0, {}), EFI_INVALID_PARAMETER);
}

TEST_F(ImagesTest, ANineGridKeepsItsCornersAndBleedsNothing) {
  const TestImage image{3, {Red, Green, Red, Blue, Black, Blue, Red, Green, Red}};
  const test::Picture picture = Drawn({0, 0, 30, 20}, image, 0, {1, 1, 1, 1});
  EXPECT_EQ(picture.BoundsOfAllBut(White), (Rect{0, 0, 30, 20}));
  // No border pixel may be black and, inside it, no pixel may be anything else. Scaling that mixed
  // neighbouring cells of the grid would break one of the two.
  EXPECT_EQ(picture.Cropped({0, 0, 30, 20}).BoundsOfAllBut(Black), (Rect{0, 0, 30, 20}));
  EXPECT_EQ(picture.Cropped({1, 1, 29, 19}).BoundsOfAllBut(Black), Rect{});
  // In the last row red is left at x = 0 and x = 29 alone, so the corners stay one pixel wide
  // while the edge between them is stretched.
  EXPECT_EQ(picture.Cropped({0, 19, 30, 20}).BoundsOfAllBut(Red), (Rect{1, 0, 29, 1}));
  EXPECT_EQ(picture.At(29, 18), Blue);
  // Insets that are negative, or too large to be added up, must still end in success, which
  // `Drawn` checks. The picture itself does not matter.
  Drawn({0, 0, 30, 20}, image, 0, {INT32_MAX, INT32_MIN, 7, 7});
}

TEST_F(ImagesTest, EffectsKeepTheAlpha) {
  const TestImage image{4, {0x80FF0000, 0x00123456, 0xFF333333, White}};
  // A turn of 120 degrees makes red green under the same alpha. A pixel with zero alpha loses its
  // colour and becomes 0, and greys have no hue to turn.
  EXPECT_THAT(ColorsOf(Must(HsvAdjustImage(image, {120, 0, 0})).Record()),
              ElementsAre(0x8000FF00, 0, 0xFF333333, White));
  // With both styles the result is one grey for all four pixels, whatever their colour, and the
  // alpha alone tells them apart. Here the pixel with zero alpha gets the grey too.
  EXPECT_THAT(ColorsOf(Must(GrayLightImage(image, ImageStyle::Gray | ImageStyle::Light)).Record()),
              ElementsAre(0x80D6D6D6, 0x00D6D6D6, 0xFFD6D6D6, 0xFFD6D6D6));
  EXPECT_EQ(ColorsOf(Must(GrayLightImage(image, ImageStyle::Light)).Record())[0], 0x80FFFFFF);

  test::SweepAllocationFailures(
      [&] { return DrawImageEx(context, {0, 0, 4, 1}, {}, &image, ImageStyle::Gray, {}); });
}

TEST_F(ImagesTest, TheArtworkHasCleanEdgesOnAnyBackground) {
  Clear(0xFFB8C4CC);
  Point at{4, 4};
  int32_t rowHeight = 0;
  for (EFI_IMAGE_ID id = 1; id <= CursorImageId; ++id) {
    const EFI_IMAGE_INPUT image = Must(LoadEngineImage(id));
    // An image that would pass x = 976 starts a new row. The exchange yields the height of the
    // finished row and resets it in one step, so a tall image does not push later rows apart.
    if (at.x + image.Width > 976)
      at = {4, at.y + std::exchange(rowHeight, 0) + 4};
    EXPECT_OK(DrawImageEx(context, RectAt(at, {image.Width, image.Height}), {}, &image, 0, {}));
    at.x += image.Width + 8;
    rowHeight = std::max<int32_t>(rowHeight, image.Height);
    // The loaded bitmap belongs to the caller, so it is freed once it has been drawn.
    FreePool(image.Bitmap);
  }
  EXPECT_PICTURE(TakePicture(), "artwork");
}

TEST_F(ImagesTest, ANamedImageIsFetchedOnceButAFailureIsNotRemembered) {
  ASSERT_OK(RegisterImagePackage());
  const EFI_IMAGE_INPUT* image = nullptr;
  // GetImageByName reports failure as null, which is turned into a status for the sweep. A
  // remembered failure would leave the name unusable after memory is back.
  test::SweepAllocationFailures([&] {
    image = GetImageByName(u"@SpTriangle");
    return image != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  });
  EXPECT_EQ(ColorsOf(*image), ColorsOf(Must(LoadEngineImage(29))));

  // With all allocations failing, the same pointer can come only from the table, not from a second
  // load.
  bed.memory.FailAllAllocations();
  EXPECT_EQ(GetImageByName(u"@SpTriangle"), image);
  bed.memory.StopFailing();
  // Names need their @ and are case-sensitive, and a number is not taken for an address.
  for (const StringView unknown : {u"@", u"@sptriangle", u"SpTriangle", u"", u"0x0"})
    EXPECT_EQ(GetImageByName(unknown), nullptr);
}

TEST_F(ImagesTest, OnlyTheEnginesOwnReferencesReachMemory) {
  auto original = std::make_unique<TestImage>(2, std::vector<Color>{0x00112233, 0});
  // The printed address of a live image is not a valid name until the table itself has issued a
  // reference.
  EXPECT_EQ(GetImageByName(Must(Format(u"0x%p", original.get()))), nullptr);

  const String reference = Must(ImageReference(*original));
  EXPECT_EQ(Must(ImageReference(*original)), reference);
  // The reference must outlive the image, so the table has to keep its own copy of the pixels.
  original.reset();
  // When all alphas are zero the image counts as opaque, which turns the pixel 0 into black. The
  // transparent flag below keeps that pixel at 0, and a single alpha that is not zero leaves all
  // pixels as they are.
  EXPECT_THAT(ColorsOf(*GetImageByName(reference)), ElementsAre(0xFF112233, Black));

  EXPECT_THAT(ColorsOf(*Must(HoldImage(TestImage{2, {0x00112233, 0}, EFI_IMAGE_TRANSPARENT}))),
              ElementsAre(0xFF112233, 0));
  EXPECT_THAT(ColorsOf(*Must(HoldImage(TestImage{2, {0x40112233, 0}}))),
              ElementsAre(0x40112233, 0));
}

// A browser that shows the one page of its menu.
class ThemeTest : public DrawingTest, public BrowserServiceProtocol {
 protected:
  ThemeTest() : BrowserServiceProtocol{} {
    currentPage = &page;
    // The function pointer cannot carry a capture, so the fixture is reached by casting the
    // protocol back. Menu and page record are made anew on every call and released to the caller,
    // and `entry` is copied as it stands at that moment.
    GetSetupMenuInfo = [](BrowserServiceProtocol* self, SetupMenuInfo** menu) EFIAPI {
      *menu = Must(Make<SetupMenuInfo>()).release();
      (*menu)->pageCount = 1;
      (*menu)->pages = Must(Make<PageRecord>(static_cast<ThemeTest*>(self)->entry)).release();
      return EFI_SUCCESS;
    };
    EXPECT_OK(InstallProtocol<BrowserServiceProtocol>(*this));
  }

  PageDisplayRecord page{};
  std::u16string title = u"Security";
  // The title is borrowed from the string above, which must be declared first so that it exists
  // when this initialiser runs.
  PageRecord entry{.title = title.data()};
};

TEST_F(ThemeTest, ParsesColors) {
  const std::pair<StringView, Color> cases[] = {
      {u"0xFF0F75BC", 0xFF0F75BC}, {u" \t#FF0F75BC", 0xFF0F75BC},    {u"@other", 0}, {u"red", 0},
      {u"@menucolor", 0xFF834EAD}, {u"@menulightcolor", 0xFF9D72C0}, {u"", 0},
  };
  // Text that is not a colour gives 0, which cannot be told from a colour written as zero.
  for (const auto& [text, color] : cases)
    EXPECT_EQ(ParseColor(text), color) << test::ToUtf8(text);
  SetMenuStyleFixed(true);
  EXPECT_EQ(ParseColor(u"@menucolor"), 0xFF89E52C);
  EXPECT_EQ(ParseColor(u"@menulightcolor"), 0xFF89E52C);
}

// C++ hands the palette's colours to the attributes as text, which must read back the same.
TEST_F(ThemeTest, ReadsTheColorsThatCodeWritesAsText) {
  // 0x0000000A has leading zeros and no alpha, so it shows that small values survive the round
  // trip too.
  for (const Color color : {palette::Highlight, palette::Overlay, Color{0x0000000A}, Color{0}})
    EXPECT_EQ(ParseColor(ColorText{color}), color) << std::hex << color;
  EXPECT_EQ(StringView{ColorText{palette::Overlay}}, u"0x80C8C8C8");
  // An opaque colour has all eight digits, so code may write it either way.
  for (const Color color : {Color{0xFF000000}, Color{0xFF0F75BC}, Color{0xFFFFFFFF}})
    EXPECT_EQ(StringView{ColorText{color}}, *Format(u"0x%x", color)) << std::hex << color;
  constexpr AttributeText Attributes =
      AttributeText{}.Add(u"disabled", u"false").Add(u"textcolor", Color{0xFF0F75BC});
  EXPECT_EQ(StringView{Attributes}, u"disabled='false' textcolor='0xFF0F75BC'");
}

TEST_F(ThemeTest, FollowsThePageImageOnceItIsMarkedChanged) {
  TestImage image{2, {0, 0xFF990000}};
  entry.image = &image;
  EXPECT_EQ(CurrentPageTitle(), title);
  EXPECT_EQ(MenuColor(), 0xFF990000);
  // 0xFF990000 is the hue 0, saturation 100 and value 60. The light colour lies at -5, -3 and +27
  // from it, with the hue wrapping to 355.
  EXPECT_EQ(MenuLightColor(), HsvToRgb({355, 97, 87}));

  const EFI_IMAGE_INPUT* first = CurrentPageImage();
  // The image changes in place, yet the old colour holds until MarkPageImageChanged is called.
  image.colors[1] = Blue;
  EXPECT_EQ(MenuColor(), 0xFF990000);
  MarkPageImageChanged();
  EXPECT_EQ(MenuColor(), Blue);
  // An image handed out earlier must stay readable with its old pixels after a newer one has
  // replaced it.
  EXPECT_THAT(ColorsOf(*first), ElementsAre(0, 0xFF990000));

  currentPage = nullptr;
  MarkPageImageChanged();
  EXPECT_EQ(CurrentPageImage(), nullptr);
  EXPECT_EQ(CurrentPageTitle(), nullptr);
}

TEST_F(ThemeTest, AControlShowsThePageImageInTheFixedMenuColor) {
  TestImage image{1, {0xFF990000}};
  entry.image = &image;
  ASSERT_OK(StartToolkit());
  ASSERT_OK(RegisterClasses(ToolkitClasses()));
  SetMenuStyleFixed(true);

  Frame& frame = *CreateFrame<Frame>({100, 50, 200, 100});
  Control& icon = *LoadMarkup(u"<Texture pos='10,20,11,21'/>", frame);
  icon.SetAttribute(u"background-image", Must(ImageReference(*CurrentPageImage())));
  MenuHsvAdjust(&icon);
  // The control lies at (10, 20) in a frame at (100, 50), hence the pixel (110, 70). The expected
  // colour takes the same trip through HSV, so that rounding does not count as a difference.
  EXPECT_EQ(TakePicture().At(110, 70), HsvToRgb(RgbToHsv(0xFF89E52C)));

  frame.GetPaintManager().MoveControl(icon.GetWindow(), {1, 2, 3, 4});
  EXPECT_EQ(icon.PaintRect(), (Rect{1, 2, 4, 5}));
}

}  // namespace
}  // namespace qyx::canvas
