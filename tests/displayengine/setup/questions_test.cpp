// Editing each kind of question, by key and by pointer.
#include "tests/displayengine/setup/setup_test.h"

#include "include/edit_key_hook.h"

namespace qyx::test {
namespace {

class Questions : public testing::Test, public SetupBed {
 protected:
  Questions() { Show(SampleForms(*this)); }

  void Open(StringView prompt) { Click(*Row(prompt).FindChild(u"OptionPrompt")); }
  void OpenOnSecondForm(StringView prompt) {
    Open(u"+More");
    Open(prompt);
  }

  Blob Saved(size_t offset, size_t size) {
    Press({SCAN_F10});
    return {driver.block.begin() + offset, driver.block.begin() + offset + size};
  }
};

TEST_F(Questions, EveryKindHasItsRow) {
  EXPECT_PICTURE(PictureOf(*this, Find(u"QyxSetupPagePanel")), "rows");
  EXPECT_EQ(ValueOf(u"Mask"), u"0x1F");
  EXPECT_FALSE(Row(u"Hidden").IsVisible());

  Open(u"+More");
  EXPECT_PICTURE(PictureOf(*this, Find(u"QyxSetupPagePanel")), "more_rows");
  EXPECT_EQ(ValueOf(u"Date", u"Weekday"), u"WED");
  Press({SCAN_UP, SCAN_UP, SCAN_UP});
  EXPECT_TRUE(HasFocus(Row(u"Version"))) << "a text without a value is skipped";
  Press({SCAN_LEFT});
  EXPECT_TRUE(HasFocus(Row(u"+More"))) << "the left key goes back";
}

TEST(Links, HaveAValueBoxUnlessTheirHelpIsBlank) {
  for (const auto& [help, hasBox] : {std::pair{u"Leads on.", true}, std::pair{u" ", false}}) {
    SetupBed setup;
    const ifr::Ifr link = ifr::Goto({setup.driver.Id(u"More"), setup.driver.Id(help), 1}, 2);
    setup.driver.block = {0};
    setup.Show(setup.FormSet().With(ifr::Form(1).With(link), ifr::Form(2)));
    canvas::Control& row = setup.Row(u"+More");
    EXPECT_EQ(row.FindChild(u"OptionContainer")->IsVisible(), hasBox)
        << testing::PrintToString(std::u16string{help});
    EXPECT_EQ(row.FindChild(u"help")->IsVisible(), hasBox)
        << testing::PrintToString(std::u16string{help});
    EXPECT_EQ(setup.ValueOf(u"+More"), u"");
  }
}

// Only what is typed over a page falls back to the prompt; a date or a time always shows it.
TEST_F(Questions, EachKindOfDialogHasItsOwnTitle) {
  for (const auto& [prompt, title] : {std::pair{u"Limit", u"Limit"}, std::pair{u"Order", u""},
                                      std::pair{u"Date", u"Date"}, std::pair{u"Name", u"Name"}}) {
    if (!HasText(&MainWindow(), prompt))
      Open(u"+More");
    Open(prompt);
    EXPECT_EQ(TextOf(u"DialogTitle"), title) << testing::PrintToString(std::u16string{prompt});
    Press({SCAN_ESC});
  }
}

TEST(Numbers, ShowTheirSignAsTheirDisplayFlagsSay) {
  for (const auto& [display, shown] :
       {std::pair{EFI_IFR_DISPLAY_UINT_DEC, u"18446744073709551615"},
        std::pair{EFI_IFR_DISPLAY_INT_DEC, u"-1"},
        std::pair{EFI_IFR_DISPLAY_UINT_HEX, u"0xFFFFFFFFFFFFFFFF"}}) {
    SetupBed setup;
    setup.driver.block = Blob(8, 0xFF);
    setup.Show(setup.FormSet().With(ifr::Form(1).With(
        ifr::Numeric(setup.Ask(0, u"Big"), {.size = EFI_IFR_NUMERIC_SIZE_8, .display = display}))));
    EXPECT_EQ(setup.ValueOf(u"Big"), shown);
  }
}

TEST_F(Questions, AOneOfDropsDownUnderItsBox) {
  const Rect box = Row(u"Speed").FindChild(u"OptionContainer")->ScreenRect();
  Press({Enter, SCAN_DOWN});
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Dialog()->ScreenRect(),
            (Rect{box.left, box.bottom, box.right, box.bottom + 3 * 40 + 2}));
  EXPECT_PICTURE(DialogPicture(*this), "drop_down");

  // The press closes it. What the pointer does until the release must not reach the row below.
  const Point onCheckBox = Row(u"Wake").FindChild(u"OptionPrompt")->ScreenRect().TopLeft();
  MovePointer(onCheckBox, EFI_ABSP_TouchActive);
  Click({onCheckBox.x + 3, onCheckBox.y + 3});
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_THAT(Saved(Sample::Speed, 2), ElementsAre(1, 0));

  Press({SCAN_RIGHT});
  Click({box.left + 20, box.bottom + 20});
  EXPECT_EQ(ValueOf(u"Speed"), u"Slow");
  Press({SCAN_F5});
  EXPECT_THAT(Saved(Sample::Speed, 1), ElementsAre(2));
}

// Stored values may be anything. The arrows start from the selection, so there must be one.
TEST(OneOfs, WhoseValueIsNoOptionStartAtTheFirst) {
  SetupBed setup;
  const ifr::Ifr forms = SampleForms(setup);
  setup.driver.block[Sample::Speed] = 9;
  setup.Show(forms);
  EXPECT_EQ(setup.ValueOf(u"Speed"), u"");
  setup.Click(setup.Row(u"Speed"));
  setup.Press({Enter});
  ASSERT_NE(setup.Dialog(), nullptr);
  setup.Press({SCAN_DOWN, Enter});
  EXPECT_EQ(setup.ValueOf(u"Speed"), u"Medium");
}

// Statement ids count within a form, so a question of another form may share one with a row here.
TEST_F(Questions, AChangeOnAnotherFormLeavesTheRowsOfThisOne) {
  BrowserServiceProtocol& browser = *bed.protocols.Find<BrowserServiceProtocol>();
  const auto prompts = [this] {
    std::vector<std::u16string> texts;
    for (canvas::Control* row : Find(u"QyxSetupPagePanel").Children()) {
      canvas::Control* prompt = row->FindChild(u"OptionPrompt");
      texts.push_back(prompt != nullptr ? TextIn(*prompt) : u"(no prompt)");
    }
    return texts;
  };
  const std::vector<std::u16string> before = prompts();
  const uint32_t secondForm = (browser.currentPage->pageId & 0xFFFF0000) | 2;
  uint32_t count = 0;
  uint16_t* ids = nullptr;
  ASSERT_OK(browser.GetQuestionIds(&browser, secondForm, &count, &ids));
  ASSERT_GT(count, 0U);
  for (const uint16_t id : std::span{ids, count}) {
    auto event = MakeEvent<QuestionEvent>(DISPLAY_EVENT_REFRESH_QUESTION);
    event.pageId = secondForm;
    event.questionId = id;
    ASSERT_OK(browser.SendEvent(&browser, &event.header));
  }
  FreePool(ids);
  Wait(10ms);
  EXPECT_EQ(prompts(), before);
}

TEST_F(Questions, ACheckBoxTurnsOverByEnterAndByItsSwitch) {
  Press({SCAN_DOWN, Enter});
  EXPECT_THAT(Saved(Sample::Wake, 1), ElementsAre(1));
  Press({SCAN_DOWN});
  Click(*Row(u"Wake").FindChild(u"CheckBox"));
  EXPECT_THAT(Saved(Sample::Wake, 1), ElementsAre(0));
}

TEST_F(Questions, ANumberMustLieInItsRange) {
  Open(u"Limit");
  Press({Enter, Enter});
  ASSERT_NE(Dialog(), nullptr) << "an empty field is no number";
  Type(u"15\r\r");
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_PICTURE(DialogPicture(*this), "number");
  Click({1500, 900});
  Type(u"0\r\r");
  EXPECT_THAT(Saved(Sample::Limit, 1), ElementsAre(150));

  // No key can type a number above the maximum, but the field may be written otherwise, and the
  // browser would store what it is sent.
  Open(u"Limit");
  Find(u"InputNumericText").SetAttribute(u"text", u"250");
  Press({Enter, Enter});
  ASSERT_NE(Dialog(), nullptr) << "above the maximum";
  Press({SCAN_ESC});
  EXPECT_THAT(Saved(Sample::Limit, 1), ElementsAre(150));

  Press({SCAN_F6});
  EXPECT_EQ(ValueOf(u"Limit"), u"200");
  Press({SCAN_F6});
  EXPECT_EQ(ValueOf(u"Limit"), u"100");

  Open(u"Mask");
  EXPECT_EQ(TextOf(u"Prefix"), u"0x");
  Type(u"a5");
  Click(Find(u"Ok"));
  Open(u"Mask");
  Type(u"77");
  Click(Find(u"Cancel"));
  EXPECT_EQ(ValueOf(u"Mask"), u"0xA5");
}

TEST_F(Questions, AnOrderedListIsSortedByKeys) {
  Open(u"Order");
  Press({SCAN_F6, SCAN_DOWN, SCAN_F6});
  EXPECT_PICTURE(DialogPicture(*this), "ordered_list");
  Press({Enter, SCAN_LEFT, Enter});
  EXPECT_EQ(ValueOf(u"Order"), u"") << "a list's value is no option";
  EXPECT_THAT(Saved(Sample::Order, 3), ElementsAre(2, 1, 3));

  // Tab goes by the tab order: the buttons, the help, and back to the list.
  Press({Enter, Tab});
  EXPECT_TRUE(HasFocus(Find(u"Ok")));
  Press({Tab, Tab});
  EXPECT_TRUE(HasFocus(Find(u"DialogTextScrollView")));
  Press({Tab, u'-', u'-', Tab, Enter});
  EXPECT_THAT(Saved(Sample::Order, 3), ElementsAre(1, 3, 2));
}

TEST_F(Questions, DatesAndTimesHavePickers) {
  OpenOnSecondForm(u"Date");
  Press({SCAN_F6});
  EXPECT_PICTURE(DialogPicture(*this), "date");
  Press({Enter, Enter, Enter, Enter});
  EXPECT_THAT(Saved(Sample::Date, 4), ElementsAre(0xE8, 0x07, 2, 29));

  Open(u"Time");
  Type(u"07\t15");
  EXPECT_PICTURE(DialogPicture(*this), "time");
  Click(Find(u"ok"));
  EXPECT_THAT(Saved(Sample::Time, 3), ElementsAre(7, 15, 30));
}

TEST_F(Questions, AStringIsTypedAlsoOnTheScreen) {
  OpenOnSecondForm(u"Name");
  Type(u"'<b>456789");
  EXPECT_PICTURE(DialogPicture(*this), "string");
  EXPECT_EQ(Find(u"InputStringText").Height(), 27);

  Click(Find(u"InputStringText"));
  Wait(50ms);
  EXPECT_FALSE(Find(u"TitleLayout").IsVisible()) << "the on-screen keyboard has come up";
  Press({Enter});
  Wait(50ms);
  EXPECT_TRUE(Find(u"TitleLayout").IsVisible());
  Press({Enter});
  EXPECT_EQ(ValueOf(u"Name"), u"Al'<b>4567");
}

TEST_F(Questions, APasswordIsMaskedAndItsKeysMayBeRefused) {
  EditKeyHookProtocol hook{
      .AcceptsKey = [](EditKeyHookProtocol* self)
                        EFIAPI -> BOOLEAN { return self->key.Key.UnicodeChar != u'!'; },
      .FilterCharacter = [](char16_t*, EditValueType, size_t) EFIAPI { return EFI_SUCCESS; }};
  bed.protocols.Install(hook);

  OpenOnSecondForm(u"Secret");
  EXPECT_EQ(TextOf(u"NewPasswordLabel"), u"Enter New Password");
  Type(u"a!bc\rabc");
  EXPECT_PICTURE(DialogPicture(*this), "password");
  EXPECT_THAT(beeps, ElementsAre(std::pair{1000, 100'000}));
  Press({Enter, Enter});
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(Saved(Sample::Secret, 8), BlobOf(std::u16string{u"abc\0", 4}));
}

}  // namespace

}  // namespace qyx::test
