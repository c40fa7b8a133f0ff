// The report of what the screen shows, which board scripts use to find rows by their prompts.
#include <gmock/gmock.h>

#include <memory>

#include "board/windowmanager/screen_report.h"
#include "board/windowmanager/window_manager.h"
#include "library/graphics/rectangle.h"
#include "tests/support/windows/window_bed.h"

namespace qyx::test {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

constexpr Color White = 0xFFFFFFFF;
constexpr Color HalfGray = 0x80808080;

// One text of the report: whole is the rectangle of the full text, shown the part of it that can
// be seen, both in screen coordinates.
struct Seen {
  std::u16string text;
  Rect whole;
  Rect shown;
  bool operator==(const Seen&) const = default;
};

// Ignores each message, so the windows never draw and the texts in the report come from the tests'
// own calls.
LResult EFIAPI Inert(Window* /*window*/, MessageId /*message*/, WParam /*w*/, LParam /*l*/) {
  return 0;
}

class ScreenReportTest : public testing::Test, protected WindowBed {
 protected:
  // Registers two classes that differ in name alone, since the report gives class names. The main
  // window's corner at 100, 40 has to be added to places inside it to get those in the report.
  ScreenReportTest() : WindowBed{{400, 200}} {
    for (const char16_t* name : {u"Probe", u"SetupPageItem"}) {
      const WindowClass windowClass{.procedure = Inert, .name = name};
      manager.RegisterClass(&windowClass);
    }
    main = Create(u"Probe", nullptr, {100, 40, 300, 140});
    Pump();
  }

  // A window without a parent becomes a pop-up, placed on the screen; one with a parent is placed
  // relative to it.
  Window* Create(const char16_t* className, Window* parent, const Rect& rect) {
    return manager.CreateWindowEx(
        0, className, u"", style::Visible | (parent ? style::Child : style::PopUp), rect.left,
        rect.top, rect.Width(), rect.Height(), parent, nullptr, nullptr, nullptr);
  }

  // As the display engine paints: into a back buffer, which then goes to the window.
  void PaintThroughBackBuffer(Window* window, const Rect& copied,
                              std::initializer_list<std::pair<Point, const char16_t*>> texts) {
    DeviceContext* target = manager.GetDC(window);
    DeviceContext* memory = manager.CreateCompatibleDC(target);
    // As large as the main window, so one position serves for the buffer and for the window.
    GraphicsObject* bitmap = manager.CreateCompatibleBitmap(target, 200, 100);
    manager.SelectObject(memory, bitmap);
    const Rect all{0, 0, 200, 100};
    manager.FillRect(memory, &all, White);
    for (const auto& [place, text] : texts)
      manager.TextOut(memory, place.x, place.y, text, -1);
    // Source and target use the same corner, so a text keeps its place, and what lies outside the
    // copied part stays in the buffer.
    manager.BitBlt(target, copied.left, copied.top, copied.Width(), copied.Height(), memory,
                   copied.left, copied.top, BlitMode::Copy);
    manager.DeleteObject(bitmap);
    manager.DeleteDC(memory);
    manager.ReleaseDC(window, target);
    Pump();
  }

  int32_t Width(const char16_t* text) {
    Size size{};
    DeviceContext* context = manager.GetDC(nullptr);
    manager.GetTextExtentPoint32(context, text, -1, &size);
    manager.ReleaseDC(nullptr, context);
    return size.width;
  }

  // Writes into the same report each time, so a reference from an earlier call shows the newest
  // contents.
  const windows::ScreenReport& Report() {
    windows::WriteScreenReport(*report, windows::Manager());
    return *report;
  }

  std::vector<Seen> Texts() {
    const windows::ScreenReport& written = Report();
    std::vector<Seen> texts;
    // The array has a fixed size, and entries past the count are not part of this report.
    for (const auto& text : std::span{written.texts}.first(written.textCount))
      texts.push_back({text.text.data(), text.whole, text.shown});
    return texts;
  }

  Window* main = nullptr;
  std::unique_ptr<windows::ScreenReport> report = std::make_unique<windows::ScreenReport>();
};

TEST_F(ScreenReportTest, ATextIsWhereTheCopiesOfItsPixelsPutIt) {
  const int32_t width = Width(u"Boot Mode");
  // Only the top of the back buffer reaches the window.
  PaintThroughBackBuffer(main, {0, 0, 200, 40}, {{{5, 8}, u"Boot Mode"}, {{5, 60}, u"Below"}});
  // The window's 100, 40 plus the text's 5, 8; a line is 19 high at the font's starting height.
  // "Below" starts at row 60, outside the 40 rows copied, and must be missing.
  const Rect whole{105, 48, 105 + width, 48 + 19};
  EXPECT_THAT(Texts(), ElementsAre(Seen{u"Boot Mode", whole, whole}));

  // A scroll copies the screen onto itself.
  DeviceContext* screen = manager.GetDC(nullptr);
  // Source rows 40 to 80 overlap target rows 70 to 110. The text at 48 to 67 lies above the
  // target, so it survives and a second one appears 30 lower.
  manager.BitBlt(screen, 100, 70, 200, 40, screen, 100, 40, BlitMode::Copy);
  const Rect moved = Translated(whole, 0, 30);
  EXPECT_THAT(Texts(),
              ElementsAre(Seen{u"Boot Mode", whole, whole}, Seen{u"Boot Mode", moved, moved}));

  // Pixels blended over a text leave it readable; pixels filled over all of it do not.
  DeviceContext* shade = manager.CreateCompatibleDC(screen);
  GraphicsObject* bitmap = manager.CreateCompatibleBitmap(screen, 400, 200);
  manager.SelectObject(shade, bitmap);
  const Rect all{0, 0, 400, 200};
  manager.FillRect(shade, &all, HalfGray);
  // Covers the whole screen at half strength and must remove neither text.
  manager.BitBlt(screen, 0, 0, 400, 200, shade, 0, 0, BlitMode::AlphaBlend);
  manager.DeleteObject(bitmap);
  manager.DeleteDC(shade);
  // Ends at row 70: it hides the first text completely and misses the second, which starts at 78.
  const Rect top{100, 40, 300, 70};
  manager.FillRect(screen, &top, White);
  EXPECT_THAT(Texts(), ElementsAre(Seen{u"Boot Mode", moved, moved}));

  // A fill over part of it leaves the rest to be read.
  const Rect part{100, 70, 110, 110};
  manager.FillRect(screen, &part, White);
  // The fill took the five leftmost columns of the text, from 105 to 110, yet the shown rectangle
  // is expected to stay whole.
  EXPECT_THAT(Texts(), ElementsAre(Seen{u"Boot Mode", moved, moved}));
  manager.ReleaseDC(nullptr, screen);
}

TEST_F(ScreenReportTest, AClippedTextIsOneTextHoweverManyPiecesDrawIt) {
  const int32_t width = Width(u"Wake on Network");
  const Rect whole{110, 50, 110 + width, 50 + 19};
  // The pieces meet at column 40 of the window, which is 140 on the screen, in the middle of the
  // text.
  for (const Rect& piece : {Rect{0, 0, 40, 100}, Rect{40, 0, 200, 100}}) {
    DeviceContext* context = manager.GetDC(main);
    GraphicsObject* clip = manager.CreateRectRgnIndirect(&piece);
    manager.SelectClipRgn(context, clip);
    manager.DeleteObject(clip);
    manager.TextOut(context, 10, 10, u"Wake on Network", -1);
    manager.ReleaseDC(main, context);
    if (piece.left == 0)
      EXPECT_THAT(Texts(), ElementsAre(Seen{u"Wake on Network", whole, {110, 50, 140, 69}}));
  }
  EXPECT_THAT(Texts(), ElementsAre(Seen{u"Wake on Network", whole, whole}));
}

TEST_F(ScreenReportTest, AWindowInFrontHidesTextsAndOnlyVisibleWindowsAreReported) {
  Window* row = Create(u"SetupPageItem", main, {0, 0, 200, 40});
  Window* hiddenRow = Create(u"SetupPageItem", main, {0, 50, 200, 90});
  manager.ShowWindow(hiddenRow, ShowCommand::Hide);
  PaintThroughBackBuffer(main, {0, 0, 200, 100}, {{{5, 8}, u"Boot Mode"}, {{5, 60}, u"Below"}});

  // The dialog paints itself, over the second text; the first is drawn again underneath it.
  Window* dialog = Create(u"Probe", nullptr, {90, 90, 310, 130});
  DeviceContext* context = manager.GetDC(dialog);
  const Rect all{0, 0, 220, 40};
  manager.FillRect(context, &all, White);
  manager.TextOut(context, 20, 10, u"Yes", -1);
  manager.ReleaseDC(dialog, context);
  // Drawn into a window that is behind the dialog, so the text must not come back into the report.
  PaintThroughBackBuffer(main, {0, 50, 200, 100}, {{{5, 60}, u"Below"}});

  std::vector<std::u16string> texts;
  for (const Seen& seen : Texts())
    texts.push_back(seen.text);
  EXPECT_THAT(texts, ElementsAre(u"Boot Mode", u"Yes"));

  const windows::ScreenReport& written = Report();
  std::vector<std::tuple<std::u16string, Rect, int32_t>> windows;
  for (const auto& window : std::span{written.windows}.first(written.windowCount))
    windows.emplace_back(window.className.data(), window.rect, window.parent);
  // A window comes before its children, and the last field is the parent's index in this list,
  // with -1 for none: the row belongs to entry 0. The hidden row is left out.
  EXPECT_THAT(windows, ElementsAre(FieldsAre(u"Probe", main->rect, -1),
                                   FieldsAre(u"SetupPageItem", row->rect, 0),
                                   FieldsAre(u"Probe", dialog->rect, -1)));
  // The sequence has to be even once the writer has returned, and lists this short must not be
  // marked as cut.
  EXPECT_EQ(written.sequence % 2, 0u);
  EXPECT_EQ(written.truncated, 0u);

  // A closed screen shows nothing.
  manager.Shutdown();
  // Writing a report has to work after the shutdown too, and must clear the counts left by the
  // previous one.
  EXPECT_EQ(Report().textCount, 0u);
  EXPECT_EQ(Report().windowCount, 0u);
}

}  // namespace
}  // namespace qyx::test
