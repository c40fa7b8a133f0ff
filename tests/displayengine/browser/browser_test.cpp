#include "displayengine/browser/browser_events.h"
#include "displayengine/browser/hot_key_matching.h"
#include "displayengine/browser/menu_entry.h"
#include "include/browser_service.h"
#include "include/display_event.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"
#include "tests/support/expect.h"

namespace qyx::canvas {
namespace {

class BrowserTest : public test::BedTest, public BrowserServiceProtocol {
 public:
  BrowserTest()
      : BrowserServiceProtocol{.GetSetupMenuInfo = Thunk<&BrowserTest::MakeMenu>,
                               .SendEvent = Thunk<&BrowserTest::Record>} {}

  void Install() { ASSERT_OK(InstallProtocol<BrowserServiceProtocol>(*this)); }

  template <typename T>
  T Sent(size_t offset) const {
    return test::Must(ReadAt<T>(lastEvent, offset));
  }

  // Size, type and target.
  using Header = std::array<int32_t, 3>;
  Header SentHeader() const { return Sent<Header>(0); }

 private:
  EFI_STATUS Record(const DisplayEvent* event) {
    const ByteSpan bytes = BytesAt(event, event->size);
    lastEvent.assign(bytes.begin(), bytes.end());
    return EFI_SUCCESS;
  }

  EFI_STATUS MakeMenu(SetupMenuInfo** menu) {
    const PageRecord pages[] = {{MakePageId(1, 5)}, {MakePageId(2, 0)}};
    const SetupMenuInfo info{
        .title = TRY(String::From(u"Title")).Release(),
        .subtitle = TRY(String::From(u"Subtitle")).Release(),
        .pageCount = 2,
        .pages = static_cast<PageRecord*>(AllocateCopyPool(pages, sizeof pages))};
    *menu = TRY(Make<SetupMenuInfo>(info)).release();
    return EFI_SUCCESS;
  }

  std::vector<uint8_t> lastEvent;
};

TEST_F(BrowserTest, EventsHaveTheLayoutThatTheBrowserReads) {
  EXPECT_EQ(SendSaveExitEvent(), EFI_NOT_FOUND);
  Install();

  HiiValue value{};
  value.value.u64 = 77;
  EXPECT_OK(SendChangeValueEvent(0x10002, 3, value));
  EXPECT_EQ(SentHeader(), (Header{64, 0x1004, 0}));
  EXPECT_EQ(Sent<uint32_t>(12), 0x10002u);
  EXPECT_EQ(Sent<uint16_t>(16), 3);
  EXPECT_EQ(Sent<uint64_t>(24 + 18), 77u);

  EXPECT_OK(SendOpenQuestionEvent(1, 2, this));
  EXPECT_EQ(SentHeader(), (Header{32, 0x0009, 0}));
  EXPECT_EQ(Sent<void*>(24), this);
  SendSelectQuestionEvent(1, 2, nullptr);
  EXPECT_EQ(SentHeader(), (Header{32, 0x1001, 0}));
  SendSelectMenuEvent(9);
  EXPECT_EQ(SentHeader(), (Header{16, 0x1002, 0}));
  EXPECT_EQ(Sent<uint32_t>(12), 9u);

  SendHotKeyEvent({.action = HotKeyAction::GotoForm,
                   .defaultId = 1,
                   .targetFormSetGuid = Guid,
                   .targetFormId = 2,
                   .targetQuestionId = 3,
                   .targetValue = value});
  EXPECT_EQ(SentHeader(), (Header{80, 0x200C, 0}));
  EXPECT_EQ(Sent<uint32_t>(12), 15u);
  EXPECT_EQ(Sent<uint16_t>(16), 1);
  EXPECT_EQ(Sent<EFI_GUID>(20), Guid);
  EXPECT_EQ(Sent<uint32_t>(36), 0x00030002u);
  EXPECT_EQ(Sent<uint64_t>(40 + 18), 77u);

  SendCloseDialogEvent();
  EXPECT_EQ(SentHeader(), (Header{12, 0x000E, -1}));
  EXPECT_OK(SendShowHelpEvent());
  EXPECT_EQ(SentHeader(), (Header{12, 0x200B, 0}));
  EXPECT_OK(SendSaveExitEvent());
  EXPECT_EQ(SentHeader(), (Header{12, 0x2002, 0}));
  EXPECT_OK(SendDiscardExitEvent());
  EXPECT_EQ(SentHeader(), (Header{12, 0x2003, 0}));
}

TEST_F(BrowserTest, APageBelongsToTheEntryItWasOpenedFrom) {
  Install();
  const test::LeakCheck leaks;
  PageDisplayRecord root{.pageId = MakePageId(1, 5)};
  PageDisplayRecord foreign{.pageId = MakePageId(2, 1), .previous = &root};
  EXPECT_EQ(FindMenuEntryOfPage(foreign)->pageId, root.pageId);
  EXPECT_STATUS(FindMenuEntryOfPage({.pageId = MakePageId(3, 5)}), EFI_NOT_FOUND);

  EXPECT_FALSE(IsMenuRootPage());
  currentPage = &foreign;
  EXPECT_FALSE(IsMenuRootPage());
  currentPage = &root;
  EXPECT_TRUE(IsMenuRootPage());
}

TEST(HotKeys, MatchByModifiersAndCase) {
  constexpr uint32_t Valid = EFI_SHIFT_STATE_VALID;
  constexpr uint32_t LeftControl = Valid | EFI_LEFT_CONTROL_PRESSED;
  constexpr uint32_t RightControl = Valid | EFI_RIGHT_CONTROL_PRESSED;
  constexpr uint32_t LeftShift = Valid | EFI_LEFT_SHIFT_PRESSED;
  const struct {
    uint32_t rowState;
    uint32_t keyState;
    char16_t typed;
    bool matches;
  } cases[] = {
      {LeftControl | RightControl, RightControl, u's', true},
      {LeftControl | RightControl, Valid, u'S', false},
      {LeftControl, RightControl, u'S', false},
      {LeftControl, LeftControl | LeftShift, u'S', false},
      {LeftShift, LeftShift, u'S', true},
      {LeftShift, LeftShift, u's', false},
      {Valid, Valid | EFI_MENU_KEY_PRESSED, u'S', false},
      {LeftControl, 0, u'S', true},
      {LeftControl, 0, u's', false},
      {0, LeftControl, u'S', true},
  };
  for (const auto& c : cases) {
    const HotKeyEntry rows[] = {{.id = 1, .key = {{SCAN_F1, 0}, {}}},
                                {.id = 2, .key = {{0, u'S'}, {c.rowState, 0}}},
                                {},
                                {.id = 4, .key = {{0, c.typed}, {}}}};
    EXPECT_EQ(MatchHotkey({{0, c.typed}, {c.keyState, 0}}, rows).ValueOr({}).id, c.matches ? 2 : 0)
        << &c - cases;
  }
}

}  // namespace
}  // namespace qyx::canvas
