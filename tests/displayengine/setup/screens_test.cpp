// The screens: the board's setup utility, the front page, the centred menus and their panels.
#include "tests/displayengine/setup/setup_test.h"

#include "board/defaults/setup_settings.h"
#include "board/forms/setup_images.h"
#include "board/forms/setup_strings.h"
#include "displayengine/setup/panels/front_page_grid.h"
#include "include/display_engine.h"
#include "include/form_set_classes.h"
#include "platform/runtime/hii.h"
#include "tests/support/fake_smbios.h"

namespace qyx::test {
namespace {

namespace layout = forms::layout;
namespace setting = board::setting;

// Reads the bytes back from the variable store, so a test compares what was saved and not what the
// screen shows. The offsets in board::setting index the result.
Blob StoredSetup(SetupBed& setup) {
  return setup.bed.variables.Data(SetupVariable.name, SetupVariable.vendor);
}

// Question IDs count up from 1 in the order of the prompts, and WasChosen is asked with those
// numbers: of Continue and Reset, Reset is 2. The count starts afresh in each call, so two calls
// for one form set would give the same IDs twice.
ifr::Ifr Actions(SetupBed& setup, std::initializer_list<const char16_t*> prompts) {
  ifr::Ifr actions;
  EFI_QUESTION_ID id = 0;
  for (const char16_t* prompt : prompts) {
    // The count goes up before it is used because HII reserves question ID 0 as invalid. The
    // callback flag is what makes the browser tell the driver of a choice.
    actions += ifr::Action({.prompt = setup.driver.Id(prompt),
                            .help = setup.driver.Id(u"What happens when this is chosen"),
                            .id = ++id,
                            .flags = EFI_IFR_FLAG_CALLBACK});
  }
  return actions;
}

// The count turns into a bool, so one matching call or several both pass.
bool WasChosen(SetupBed& setup, EFI_QUESTION_ID id) {
  return std::ranges::count(setup.driver.calls, FormDriver::Call{EFI_BROWSER_ACTION_CHANGING, id});
}

TEST(SetupUtility, KeysLeadThroughMenuAndPagesToSaving) {
  SetupBed setup;
  setup.EnterSetup();
  EXPECT_EQ(setup.Find(u"QyxSetupMenuPanel").ScreenRect(), (Rect{0, 75, 440, 946}));
  EXPECT_EQ(setup.ColorAt({20, 340}), Highlight);

  // Up on the first entry has to leave the selection there. Down then takes it from y 340 to y
  // 400, and Right goes on into that entry's page.
  setup.Press({SCAN_UP, SCAN_DOWN, SCAN_RIGHT});
  setup.GoToRow(u"Start-up Screen Resolution");
  EXPECT_EQ(setup.ColorAt({20, 340}), White);
  EXPECT_EQ(setup.ColorAt({20, 400}), Highlight);
  const Rect row = setup.Row(u"Start-up Screen Resolution").ScreenRect();
  EXPECT_EQ(setup.ColorAt({row.left + 55, row.top + 5}), FocusedRowColor);
  // F6 steps the focused value up. Left goes back to the menu, which still stands on the second
  // entry, so two Downs reach the fourth and Right opens its page.
  setup.Press({SCAN_F6, SCAN_LEFT, SCAN_DOWN, SCAN_DOWN, SCAN_RIGHT});
  setup.GoToRow(u"Network Boot Order");
  setup.Press({SCAN_F6});

  setup.Press({SCAN_F1});
  EXPECT_PICTURE(DialogPicture(setup), "help");
  // Escape closes the help first, so that F10 reaches the page behind it. Enter then answers the
  // question that F10 raises.
  setup.Press({SCAN_ESC, SCAN_F10, Enter});
  EXPECT_EQ(setup.bed.runtime.resets.size(), 1U);
  // Both settings were changed on different pages, so this also shows that one save covers values
  // from a page that had been left.
  EXPECT_EQ(StoredSetup(setup)[setting::NativeResolution.offset], 1);
  EXPECT_EQ(StoredSetup(setup)[setting::Ipv4First.offset], 0);
}

TEST(SetupUtility, DefaultsAreLoadedAndEscapeDiscards) {
  SetupBed setup;
  const Blob before = StoredSetup(setup);
  setup.EnterSetup();
  // The same y as the second menu entry in the test above, this time reached by the pointer.
  setup.Click({200, 400});
  setup.Click(*setup.Row(u"Wake on Network").FindChild(u"CheckBox"));
  EXPECT_EQ(setup.ValueOf(u"Wake on Network", u"CheckboxText"), u"Enabled");
  setup.Press({SCAN_F9, Enter});
  EXPECT_EQ(setup.ValueOf(u"Wake on Network", u"CheckboxText"), u"Disabled");

  // The value is changed once more after the defaults were loaded. Without that there would be
  // nothing to discard, and the comparison with the earlier bytes would prove little.
  setup.Click(*setup.Row(u"Wake on Network").FindChild(u"CheckBox"));
  setup.Click({1000, 900}, EFI_ABS_AltActive);
  ASSERT_NE(setup.Dialog(), nullptr) << "the right button stands for Escape";
  setup.Press({Enter});
  EXPECT_TRUE(setup.firmware.outcome);
  EXPECT_EQ(StoredSetup(setup), before);

  setup.EnterSetup();
  EXPECT_EQ(setup.ColorAt({20, 340}), Highlight)
      << "the engine starts again after its last console";
}

TEST(SetupUtility, OnlyTheVariantWithStringsTranslatesItsCaption) {
  for (const bool hasStrings : {true, false}) {
    SetupBed setup{{.engine = {.engineStringPackage = hasStrings}}};
    // The language is the same in both runs, so only the string package can account for a
    // different caption.
    setup.bed.variables.Set(u"PlatformLang", EFI_GLOBAL_VARIABLE, BlobOf("zh-CN"));
    setup.EnterSetup();
    // U+FFF1 and U+FFF0 are HII's marks for wide and narrow characters, and they stay in the
    // label's text. Without the package the caption is English although the language is Chinese.
    EXPECT_EQ(setup.TextOf(u"StartMenu"), hasStrings ? u"\uFFF1开始菜单\uFFF0" : u"Start Menu");
    if (hasStrings)
      EXPECT_PICTURE(PictureOf(setup, setup.Find(u"QyxSetupMenuPanel")), "chinese_menu");
  }
}

TEST(SetupUtility, TheProductLineChoosesTheLogos) {
  // The hook answers through its two reference parameters. EFI_MEDIA_CHANGED is an error code in
  // UEFI, yet here it comes back together with new values.
  const auto hook = [](canvas::ProductLine& line, bool& colorLogo) {
    line = canvas::ProductLine::Brasel;
    colorLogo = false;
    return EFI_MEDIA_CHANGED;
  };
  SetupBed setup{{.engine = {.OemProductLineHook = hook}}};
  setup.EnterSetup();
  EXPECT_PICTURE(PictureOf(setup, setup.Find(u"QyxSetupMenuPanel")), "other_brand");
}

TEST(HotKeys, KeysOfAGroupShareAnItemAndEachCanBeClicked) {
  SetupBed setup;
  setup.Show(SampleForms(setup));
  EXPECT_PICTURE(PictureOf(setup, setup.Find(u"QyxHotkeyPanel")), "hot_keys");

  // The layout's first child is not one of the keys, hence the 1 added to the index. The mark is
  // looked up at each call, so no reference is held across a click that changes the page.
  const auto mark = [&](size_t index) -> canvas::Control& {
    return *setup.Find(u"Hotkey_Group03").FindChild(u"HotkeyLayout")->Children()[1 + index];
  };
  // SampleForms starts Speed at 1, Medium. The second key of the group steps it to 2, Fast, and
  // the first key steps it back.
  setup.Click(mark(1));
  EXPECT_EQ(setup.ValueOf(u"Speed"), u"Fast");
  setup.Click(mark(0));
  EXPECT_EQ(setup.ValueOf(u"Speed"), u"Medium");

  setup.Press({SCAN_PAGE_DOWN}, EFI_LEFT_SHIFT_PRESSED);
  EXPECT_TRUE(HasFocus(setup.Row(u"Speed"))) << "a special key with a modifier is dropped";
  // The key goes straight to the keyboard and not through Press, so its shift state stays zero,
  // without the bit that marks such a state as valid.
  setup.keyboard.Push({.Key = {.ScanCode = SCAN_DOWN}});
  setup.Wait(10ms);
  EXPECT_TRUE(HasFocus(setup.Row(u"Wake"))) << "a key without a shift state goes by its hot key";
}

TEST(FrontPage, TilesLeadToFormSetsOfOtherKinds) {
  SetupBed setup;
  FakeSmbios smbios;
  // Builds the formatted part of an SMBIOS record: the type in byte 0, one field at its offset and
  // zeros elsewhere. Nothing checks the length, so offset plus field must fit within size.
  const auto record = [](uint8_t type, size_t size, size_t offset, const Blob& field) {
    Blob formatted(size);
    formatted[0] = type;
    std::ranges::copy(field, formatted.begin() + offset);
    return formatted;
  };
  // Offset 0x10 of a processor record holds the number of its version string. Strings count from
  // 1, so 2 picks the one with the speed and not the socket.
  smbios.AddRecord({record(4, 0x1A, 0x10, {2}), {"Socket", "Tiger 2.80GHz"}});
  // The configured speed of a memory device is the word at 0x20, so 0x22 is the shortest record
  // that holds it.
  smbios.AddRecord({record(17, 0x22, 0x20, BlobOf(uint16_t{3200}))});
  // This record ends at 0x15, before the speed at 0x20. A reader that ignored the length would
  // take letters of the string for a speed.
  smbios.AddRecord({record(17, 0x15, 0x14, {1}), {"A record too short to hold a speed at all"}});
  // The eight 0xFF bytes fill both 32-bit addresses, which sends the reader to the 64-bit ones at
  // 0x0F and 0x17. The end address is inclusive, so 16 GB ends at (16 << 30) - 1, and the size is
  // end - start + 1.
  smbios.AddRecord(
      {record(19, 0x1F, 4,
              Join(~uint64_t{0}, uint16_t{0}, uint8_t{0}, uint64_t{0}, (uint64_t{16} << 30) - 1))});

  FormDriver& other = setup.AddDriver();
  other.Publish(ifr::FormSet(BootDeviceMenuFormSetGuid)
                    .With(ifr::Form(1).With(ifr::Action({.prompt = other.Id(u"Disk"), .id = 1}))));
  setup.driver.block = {0};
  setup.Show(setup.FormSet(FrontPageFormSetGuid)
                 .With(ifr::Form(1).With(
                     Actions(setup, {u"Continue", u"Reset"}),
                     ifr::Goto({setup.driver.Id(u"Boot"), 0, 9}, 1, 0, BootDeviceMenuFormSetGuid),
                     ifr::CheckBox({.id = 10, .store = 1}))));
  // The two actions and the link become tiles. The check box gets none.
  EXPECT_EQ(setup.Find(u"QyxSetupPagePanel").Children().size(), 3U);
  EXPECT_EQ(setup.TextOf(u"OwnerDrawSystemInfoProcessor"), u"Tiger 2.80GHz");
  EXPECT_EQ(setup.TextOf(u"OwnerDrawSystemInfoMemFrequency"), u"DRAM Frequency: 3200 MHz");
  EXPECT_EQ(setup.TextOf(u"OwnerDrawSystemInfoMemSize"), u"Memory Size: 16 GB");
  EXPECT_PICTURE(Screenshot(setup.display), "front_page");

  setup.display.transfers.clear();
  setup.Wait(2500ms);
  EXPECT_EQ(setup.TextOf(u"OwnerDrawTimeValue"), u"10:30:02");
  const Rect clock = setup.Find(u"OwnerDrawTimeValue").ScreenRect();
  // The clock has ticked twice in 2.5 seconds. Twice its area is therefore the whole budget:
  // redrawing anything else, or the clock more often, would exceed it.
  EXPECT_EQ(setup.display.PixelsWritten(), 2U * clock.Width() * clock.Height());

  // Kept until the end of the test, where the front page must come back with this tile in the same
  // place.
  const Rect tile = setup.Row(u"Reset").ScreenRect();
  setup.MovePointer({tile.left + 9, tile.top + 9});
  setup.Press({Enter});
  EXPECT_TRUE(WasChosen(setup, 2)) << "the selection follows the pointer";

  setup.Click(setup.Row(u"Boot"));
  EXPECT_TRUE(HasFocus(setup.Row(u"Disk")));
  EXPECT_EQ(setup.Find(u"DialogPage").ScreenRect(), RectAt({540, 263}, {838, 555}));
  setup.Press({SCAN_ESC});
  EXPECT_EQ(setup.Row(u"Reset").ScreenRect(), tile);
}

// The arrows need a tile to start from, also when the current question has none.
TEST(FrontPage, TheArrowsReachTheTilesWhenTheCurrentQuestionHasNone) {
  SetupBed setup;
  setup.driver.block = {0};
  // The check box comes first and so is the current question, though it has no tile. Focus has to
  // fall on Continue instead, from where Right leads to Reset, question 2.
  setup.Show(setup.FormSet(FrontPageFormSetGuid)
                 .With(ifr::Form(1).With(ifr::CheckBox({.id = 10, .store = 1}),
                                         Actions(setup, {u"Continue", u"Reset"}))));
  ASSERT_EQ(setup.Find(u"QyxSetupPagePanel").Children().size(), 2U);
  EXPECT_TRUE(HasFocus(setup.Row(u"Continue")));
  setup.Press({SCAN_RIGHT, Enter});
  EXPECT_TRUE(WasChosen(setup, 2));
}

TEST(FrontPage, ATileWithAnImageTakesItsColorUnderThePointer) {
  SetupBed setup;
  setup.driver.block = {0};
  const ifr::Ifr formSet =
      setup.FormSet(FrontPageFormSetGuid)
          .With(
              ifr::Form(1).With(Actions(setup, {u"Boot"}).With(ifr::Image(forms::image_id::Boot))));
  setup.driver.Publish(formSet);
  // The tile names its image by ID only, so the package must be under the driver's HII handle
  // before Show draws the page.
  ASSERT_OK(UpdateHiiPackages(setup.driver.hiiHandle, {forms::ImagePackage}));
  setup.Show(formSet);
  const Rect tile = setup.Row(u"Boot").ScreenRect();
  EXPECT_PICTURE(PictureOf(setup, setup.Row(u"Boot")), "tile");
  // A corner is as far from the middle of the tile as the pointer can get, so the whole tile has
  // to react and not just its image.
  setup.MovePointer({tile.right - 3, tile.bottom - 3});
  EXPECT_PICTURE(PictureOf(setup, setup.Row(u"Boot")), "hot_tile");
}

TEST(FrontPage, TheGridLeavesTheWidestGaps) {
  const auto grid = [](Size panel) { return canvas::ComputeFrontPageGrid(panel, {240, 175}, 4); };
  // Two columns and two rows: (1000 - 2 * 240) / 3 = 173 across and (400 - 2 * 175) / 3 = 16 down.
  // Four in a row would fit too, but with gaps of only 8 across.
  EXPECT_EQ(grid({1000, 400}), (canvas::FrontPageGrid{{173, 16}, false}));
  // Two rows need 350, so all four tiles share one: (1000 - 4 * 240) / 5 = 8 and (300 - 175) / 2 =
  // 62.
  EXPECT_EQ(grid({1000, 300}), (canvas::FrontPageGrid{{8, 62}, false}));
  // Not even one row of 175 fits in 100, which is the case the flag marks. The gap across is then
  // 3 and no longer 8.
  EXPECT_EQ(grid({1000, 100}), (canvas::FrontPageGrid{{3, 10}, true}));
  // One pixel narrower than a single tile, so there is no grid and the default value comes back.
  EXPECT_EQ(grid({239, 400}), canvas::FrontPageGrid{});
}

TEST(CenteredMenus, EachHasItsFrame) {
  for (const auto& [guid, name] : {std::pair{BootDeviceMenuFormSetGuid, "boot_device_menu"},
                                   std::pair{PavikMenuFormSetGuid, "pavik_menu"}}) {
    // Each menu gets its own bed, so the calls recorded for one cannot satisfy the check for the
    // other.
    SetupBed setup;
    setup.driver.block = {0};
    setup.Show(setup.FormSet(guid).With(
        ifr::Form(1).With(Actions(setup, {u"Normal Startup", u"Setup", u"Recovery"}))));
    setup.Press({SCAN_DOWN});
    EXPECT_PICTURE(PictureOf(setup, setup.Find(u"DialogPage")), name);
    setup.Press({Enter});
    EXPECT_TRUE(WasChosen(setup, 2));
  }
}

TEST(Panels, ALayoutPlacesThemAndTheyFollowTheSelection) {
  using layout::Pixels;
  using layout::Property;
  const auto layouts = [] {
    return layout::Layout(7, {EFI_GUID{}, EngineIdGuid})
               .With(layout::Panel(5).With(Property("left", Pixels(70)),
                                           Property("right", Pixels(70))),
                     layout::Panel(3).With(Property("right", Pixels(0)),
                                           Property("width", Pixels(1001))),
                     layout::Panel(6).With(Property("visibility", layout::Keywords({"hidden"})))) +
           layout::Vfr().With(layout::FormSet({}).With(Property("layout", layout::Number(7))),
                              // No such layout, so the default holds.
                              layout::FormSet(TestGuid(1), 8));
  };
  SetupBed setup{{.modes = {{2560, 1440}}, .layouts = layouts}};
  setup.Show(SampleForms(setup));
  // The panels span 1080 of the 1440 lines, starting at (1440 - 1080) / 2 = 180. The page ends at
  // 2240 - 70 = 2170, which fits a right margin of 70.
  EXPECT_EQ(setup.Find(u"QyxSetupPagePanel").ScreenRect(), (Rect{391, 180, 2170, 1260}));
  EXPECT_EQ(setup.Find(u"QyxFormTitlePanel").ScreenRect(), (Rect{1880, 180, 2240, 1260}));
  EXPECT_FALSE(setup.Find(u"QyxHelpTextPanel").IsVisible());
  EXPECT_FALSE(setup.Find(u"QyxOwnerDrawPanel").IsVisible());

  EXPECT_EQ(setup.TextOf(u"TitleName"), u"Samples");
  setup.Press({SCAN_DOWN});
  EXPECT_EQ(setup.TextOf(u"HelpTitle"), u"Wake");
  // From Wake, four Downs pass Limit, Mask and Order and stop on More, the link to the second
  // form.
  setup.Press({SCAN_DOWN, SCAN_DOWN, SCAN_DOWN, SCAN_DOWN, Enter});
  EXPECT_EQ(setup.TextOf(u"TitleName"), u"Samples > Second");
}

TEST(Panels, ALongPageKeepsItsPlaceWhenAValueChanges) {
  SetupBed setup;
  // One zero byte for each of the 30 rows, whose offsets are their row numbers.
  setup.driver.block.resize(30);
  ifr::Ifr rows;
  for (uint16_t row = 0; row < 30; ++row)
    rows += ifr::Numeric(setup.Ask(row, std::u16string(1, u'A' + row)), {.step = 1});
  setup.Show(setup.FormSet().With(ifr::Form(1).With(rows)));
  setup.Press({SCAN_PAGE_DOWN, SCAN_PAGE_DOWN, SCAN_UP});
  // The list itself must survive the changes below, because this reference is used after them. The
  // selected item is asked for anew each time, as its control may be replaced.
  const auto& page = *setup.Find(u"QyxSetupPagePanel").As<canvas::ListView>();
  const Rect place = page.SelectedItem()->ScreenRect();
  ASSERT_GT(page.ScrollOffset(), 0);
  setup.Press({SCAN_F6});
  EXPECT_EQ(page.SelectedItem()->ScreenRect(), place);
  EXPECT_EQ(SetupBed::TextIn(*page.SelectedItem()->FindChild(u"OptionValue")), u"1");

  // One row alone is built again for a question that has changed.
  BrowserServiceProtocol& browser = *setup.bed.protocols.Find<BrowserServiceProtocol>();
  // Only the browser's copy of the value changes, not the driver's block, so a 42 on the screen
  // must have come from this statement by way of the event.
  browser.currentStatement->hiiValue.value.u8 = 42;
  auto event = MakeEvent<QuestionEvent>(DISPLAY_EVENT_REFRESH_QUESTION);
  event.pageId = browser.currentPage->pageId;
  event.questionId = browser.currentStatement->questionId;
  ASSERT_OK(browser.SendEvent(&browser, &event.header));
  setup.Wait(10ms);
  EXPECT_EQ(SetupBed::TextIn(*page.SelectedItem()->FindChild(u"OptionValue")), u"42");
  // The new row must also take over the look of the focused one it replaces.
  EXPECT_EQ(setup.ColorAt({place.left + 55, place.top + 5}), FocusedRowColor);
}

}  // namespace

}  // namespace qyx::test
