/*
 * Checks text layout by drawing each sample twice, once through DrawTextEx and once as pieces put
 * at worked-out positions with plain TextOut calls, and comparing the pictures. Glyph shapes
 * cancel out that way, so a difference means a wrong position, break, size or colour. Both ways
 * end in TakePicture, which clears the screen, so one test can compare many samples in a row.
 * Expected positions come from measured widths rather than from fixed pixel numbers.
 */
#include "displayengine/toolkit/drawing/text.h"

#include "library/graphics/rectangle.h"
#include "tests/displayengine/drawing/drawing_fixture.h"

namespace qyx::canvas {
namespace {

constexpr int32_t FontSize = 20;

class TextTest : public DrawingTest {
 protected:
  struct Piece {
    Point at;
    StringView text;
    Color color = Black;
    int32_t size = FontSize;
  };

  test::Picture Drawn(Rect rect, StringView text, uint32_t flags) {
    DrawTextEx(context, FontSize, rect, text, Black, 0, flags);
    return TakePicture();
  }

  // What the window manager makes of these pieces, without any layout.
  test::Picture Placed(std::initializer_list<Piece> pieces) {
    for (const Piece& piece : pieces) {
      // Font height and colour stay set in the context, so each piece sets both, even to the
      // defaults.
      context->font->height = piece.size;
      manager.SetTextColor(context, piece.color);
      manager.TextOut(context, piece.at.x, piece.at.y, piece.text.data(),
                      static_cast<int32_t>(piece.text.size()));
    }
    return TakePicture();
  }

  static int32_t Width(StringView text, int32_t size = FontSize) {
    return TextExtent(size, text).width;
  }

  static Size Measured(int32_t width, StringView text, uint32_t flags) {
    // DrawTextEx writes the measured extent back into the rectangle. Measuring needs no device
    // context, hence the null.
    Rect rect{0, 0, width, 9999};
    DrawTextEx(nullptr, FontSize, rect, text, 0, 0, flags | TextFlag::MeasureOnly);
    return {rect.Width(), rect.Height()};
  }
};

TEST_F(TextTest, AlignsASingleLine) {
  const Rect rect{10, 10, 210, 70};
  const int32_t free = 200 - Width(u"Boot");
  const std::pair<uint32_t, Point> cases[] = {
      {0, {10, 10}},
      {TextFlag::Center | TextFlag::VerticalCenter, {10 + free / 2, 30}},
      {TextFlag::Right | TextFlag::Bottom, {10 + free, 50}},
  };
  for (const auto& [flags, at] : cases)
    EXPECT_EQ(Drawn(rect, u"Boot\nhidden", flags | TextFlag::SingleLine), Placed({{at, u"Boot"}}));
}

TEST_F(TextTest, BreaksLines) {
  // The height of one line does not limit the output: further lines are still drawn below the
  // rectangle.
  const Rect rect{0, 0, Width(u"one two thr"), 20};
  // The space at a break and the spaces that begin a new line are dropped, so "four" starts at x =
  // 0.
  EXPECT_EQ(Drawn(rect, u"one two three\n  four", TextFlag::WordBreak),
            Placed({{{0, 0}, u"one two"}, {{0, 20}, u"three"}, {{0, 40}, u"four"}}));
  EXPECT_EQ(Drawn(rect, u"one two three", 0), Placed({{{0, 0}, u"one two thr"}, {{0, 20}, u"ee"}}));
  // A line that is exactly full is followed by one new line, not two.
  EXPECT_EQ(Drawn(rect, u"one two thr\nx", TextFlag::WordBreak),
            Placed({{{0, 0}, u"one two thr"}, {{0, 20}, u"x"}}));
  EXPECT_EQ(
      Drawn({0, 0, 100, 20}, u"a\nbcd", TextFlag::Center),
      Placed({{{(100 - Width(u"a")) / 2, 0}, u"a"}, {{(100 - Width(u"bcd")) / 2, 20}, u"bcd"}}));
}

TEST_F(TextTest, MeasuresWithoutDrawingOrLeaking) {
  // Glyphs stay cached after their first use, so they have to be loaded before the leak check
  // starts counting.
  Width(u"abW.");  // Fills the glyph cache.
  const test::LeakCheck leaks;
  EXPECT_EQ(Measured(99999, u"ab", TextFlag::Center), (Size{Width(u"ab"), 20}));
  EXPECT_EQ(Measured(99999, u"ab\na", TextFlag::SingleLine), (Size{Width(u"ab") + 3, 20}));
  // Three lines of 20, the empty one included, make 60. The width is that of the last line, not of
  // the widest.
  EXPECT_EQ(Measured(500, u"ab\n\na", 0), (Size{Width(u"a"), 60}));
  // Too narrow for anything, or inside out: still one character a line.
  EXPECT_EQ(Measured(1, u"WWW", TextFlag::WordBreak).height, 60);
  EXPECT_EQ(Measured(-5, u"WWW", TextFlag::WordBreak).height, 60);
}

TEST_F(TextTest, EndsWithAnEllipsisOnlyWhenTheTextDoesNotFit) {
  constexpr uint32_t Flags = TextFlag::SingleLine | TextFlag::EndEllipsis;
  EXPECT_EQ(Drawn({0, 0, Width(u"Secure B...") + 1, 20}, u"Secure Boot Mode", Flags),
            Placed({{{}, u"Secure B..."}}));
  // Text exactly as wide as the rectangle counts as fitting and keeps its end.
  EXPECT_EQ(Drawn({0, 0, Width(u"Secure Boot"), 20}, u"Secure Boot", Flags),
            Placed({{{}, u"Secure Boot"}}));
  EXPECT_STATUS(EllipsisText(context, u"Secure", 3), EFI_NOT_FOUND);
}

TEST_F(TextTest, ObeysInlineTags) {
  const Rect rect{0, 0, 300, 20};
  const int32_t a = Width(u"a");
  const auto drawn = [&](StringView text) { return Drawn(rect, text, TextFlag::InlineMarkup); };

  // The colour is accepted with or without 0x, and closing the inner tag brings back red, not
  // black.
  EXPECT_EQ(drawn(u"a<c FF0000>a<c 0x00FF00></c>a</c>a"),
            Placed({{{}, u"a"}, {{a, 0}, u"aa", Red}, {{3 * a, 0}, u"a"}}));
  // A line is as high as its font, so "b" starts at 30 and "c" at 30 + 20 = 50.
  EXPECT_EQ(drawn(u"<f 30>a</f>\nb\n<f>c"),
            Placed({{{}, u"a", Black, 30}, {{0, 30}, u"b"}, {{0, 50}, u"c", Black, 19}}));
  // The tag <b> vanishes, while </b>, <ab> and a bare < are drawn as they are.
  EXPECT_EQ(drawn(u"a<b>1<2 <ab></b>"), Placed({{{}, u"a1<2 <ab></b>"}}));
  // A closing tag with nothing open ends the text, and so does a tag that is cut off.
  EXPECT_EQ(drawn(u"a</c>lost"), Placed({{{}, u"a"}}));
  EXPECT_EQ(drawn(u"a<c FF"), Placed({{{}, u"a"}}));
  EXPECT_EQ(Drawn(rect, u"<c 1>", 0), Placed({{{}, u"<c 1>"}}));

  // Sixty tags are open at the innermost letter. The final black "a" shows that all of them were
  // closed again.
  std::u16string deep = u"a";
  for (int level = 0; level < 30; ++level)
    deep.insert(0, u"<c FF0000><f 20>").append(u"</f></c>");
  EXPECT_EQ(drawn(deep + u"a"), Placed({{{}, u"a", Red}, {{a, 0}, u"a"}}));
}

}  // namespace
}  // namespace qyx::canvas
