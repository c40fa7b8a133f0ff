// Users, forms and machines that behave badly. The sanitizers are the judge.
#include <random>

#include "board/forms/password.h"
#include "include/form_set_classes.h"
#include "tests/displayengine/setup/setup_test.h"

namespace qyx::test {
namespace {

// Gives `count` random keys and clicks, and enters again whenever they have left.
void Monkey(SetupBed& setup, const std::function<void()>& enter, int count, uint32_t seed) {
  // Keys listed twice, such as Enter and the down arrow, come up twice as often.
  constexpr Key Keys[] = {SCAN_UP, SCAN_DOWN, SCAN_DOWN,   SCAN_LEFT,    SCAN_RIGHT,     SCAN_ESC,
                          SCAN_F1, SCAN_F5,   SCAN_F6,     SCAN_F9,      SCAN_F10,       Enter,
                          Enter,   Tab,       SCAN_DELETE, SCAN_PAGE_UP, SCAN_PAGE_DOWN, u'1',
                          u'5',    u'a',      u'\b',       u'+',         u'\'',          SCAN_HOME};
  // The generator's sequence is fixed by the standard, and taking remainders avoids the library's
  // distributions, which may differ. A failing seed can therefore be replayed.
  std::mt19937 random{seed};
  const auto within = [&](int32_t from, int32_t to) {
    // The upper end is excluded, so 10 to 15 gives 10 through 14. An empty range yields `from`
    // instead of a division by zero.
    return from + static_cast<int32_t>(random() % std::max(to - from, 1));
  };
  for (int input = 0; input < count; ++input) {
    // A password that was set by chance would lock the monkey out.
    (void)DeleteVariable(forms::PasswordVariable);
    // A key may have ended the browser call, and input sent to firmware that is not running makes
    // Settle hang.
    if (!setup.firmware.IsRunning())
      enter();
    if (random() % 3 != 0) {
      setup.Press({Keys[random() % std::size(Keys)]});
      continue;
    }
    // With a dialog open, three of four pointer inputs aim at it and the rest at the main window's
    // area.
    const bool aimsAtDialog = setup.Dialog() != nullptr && random() % 4 != 0;
    const Rect area = (aimsAtDialog ? *setup.Dialog() : setup.MainWindow()).ScreenRect();
    // Braces evaluate their arguments from left to right, so x takes its random number before y
    // and a seed repeats the same points.
    const Point point{within(area.left, area.right), within(area.top, area.bottom)};
    // Now and then the button stays down, which makes a drag of the next move.
    if (random() % 4 != 0)
      setup.Click(point);
    else
      setup.MovePointer(point, random() % 3);
  }
}

TEST(Abuse, RandomInputOnTheBoardsPages) {
  SetupBed setup;
  Monkey(setup, [&] { setup.EnterSetup(); }, 5000, 1);
}

TEST(Abuse, RandomInputOnEveryKindOfQuestion) {
  SetupBed setup;
  const ifr::Ifr samples = SampleForms(setup);
  Monkey(setup, [&] { setup.Show(samples); }, 5000, 2);
}

TEST(Abuse, RandomInputOnTheFrontPageAndTheCenteredMenus) {
  for (const EFI_GUID& guid :
       {FrontPageFormSetGuid, BootDeviceMenuFormSetGuid, PavikMenuFormSetGuid}) {
    SetupBed setup;
    // FormSet takes the size of the variable store from this block, so it must be set first.
    setup.driver.block = {0};
    const ifr::Ifr forms = setup.FormSet(guid).With(
        ifr::Form(1).With(ifr::Action({.prompt = setup.driver.Id(u"Start"), .id = 8}),
                          ifr::Goto({setup.driver.Id(u"More"), 0, 9}, 2)),
        ifr::Form(2).With(ifr::Numeric(setup.Ask(0, u"Count"))));
    Monkey(setup, [&] { setup.Show(forms); }, 150, 3);
  }
}

TEST(Abuse, RandomInputInDialogsWithoutAForm) {
  SetupBed setup;
  // Answers are ignored, since any way out of a dialog is acceptable. The call returns after the
  // last dialog has closed.
  const auto askInTurn = [&] {
    BrowserDialogProtocol& dialogs = setup.Dialogs();
    const char16_t* const options[] = {u"One", u"Two"};
    EFI_INPUT_KEY key{};
    uint32_t selection = 0;
    uint64_t number = 0;
    char16_t text[5] = {};
    (void)dialogs.ConfirmDialog(ConfirmKind::YesNoCancel, 0, 0, 0, &key, u"Sure?");
    (void)dialogs.OneOfDialog(2, 0, 0, &key, 0, u"Count", &selection, options);
    (void)dialogs.NumericDialog(u"Address", 0, 0xFFFF, 1, true, &number);
    (void)dialogs.StringDialog(0, 0, 5, text, &key, u"Password");
    (void)dialogs.PasswordDialog(0, 0, 5, text, &key, u"New");
    (void)dialogs.ConfirmPageDialog(ConfirmKind::OkCancel, u"Clear", u"Go on?", u"All goes.", &key);
    return dialogs.MessageBox(u"Notice", u"Done");
  };
  int rounds = 0;
  const auto enter = [&] {
    ++rounds;
    setup.Start(askInTurn);
  };
  Monkey(setup, enter, 200, 4);
  // The first round starts before any input, so a second one proves that the whole sequence
  // returned at least once.
  EXPECT_GT(rounds, 1) << "the input got through every dialog";
}

TEST(Abuse, TextsOfFormsAreOnlyText) {
  // The tail holds a quote that would close an attribute, the end of an element, an inline tag, a
  // format specifier and a very long word. Text pasted unescaped into markup or used as a format
  // would change the page.
  const std::u16string tail =
      u"' visibility='false' background-image='0x10'/><c ff0000>%s" + std::u16string(5000, u'W');
  SetupBed setup;
  const ifr::Ifr samples = SampleForms(setup, [&](const char16_t* text) { return text + tail; });
  setup.Show(samples);
  EXPECT_EQ(setup.ValueOf(u"Speed" + tail), u"Medium" + tail);
  Monkey(setup, [&] { setup.Show(samples); }, 150, 3);
}

TEST(Abuse, LongDialogsStayOnTheScreen) {
  SetupBed setup;
  const Rect screen{0, 0, 1920, 1080};
  const std::u16string text(5000, u'W');
  EFI_INPUT_KEY key{};
  // The call stays suspended inside the dialog after Start returns, so `key` and `text` must live
  // until the click below lets it finish.
  setup.Start(
      [&] { return setup.Dialogs().ConfirmDialog(ConfirmKind::Ok, 0, 0, 0, &key, text.c_str()); });
  EXPECT_TRUE(ContainsRect(screen, setup.Dialog()->ScreenRect()));
  setup.Click(setup.Find(u"Button"));
  ASSERT_EQ(key.UnicodeChar, Enter);

  setup.driver.block = {0};
  ifr::Ifr options;
  for (uint8_t value = 0; value < 100; ++value)
    options += ifr::Option(setup.driver.Id(u"Option"), value);
  setup.Show(
      setup.FormSet().With(ifr::Form(1).With(ifr::OneOf(setup.Ask(0, u"Many")).With(options))));
  setup.Press({Enter, SCAN_PAGE_DOWN, SCAN_PAGE_DOWN});
  EXPECT_TRUE(ContainsRect(screen, setup.Dialog()->ScreenRect()));
  // Paging moves the selection beyond the rows first shown, so the list must have scrolled to keep
  // it in view.
  EXPECT_TRUE(ContainsRect(
      screen, setup.Find(u"OneOfList").As<canvas::ListView>()->SelectedItem()->ScreenRect()));
}

TEST(Abuse, AStoredDateMayBeAnything) {
  SetupBed setup;
  // Two bytes hold the year, then come month and day: year 0, month 200, day 99.
  setup.driver.block = {0, 0, 200, 99};
  setup.Show(setup.FormSet().With(ifr::Form(1).With(ifr::Date(setup.Ask(0, u"Date")))));
  EXPECT_EQ(setup.ValueOf(u"Date", u"Month"), u"");
  setup.Press({Enter, Enter, Enter, Enter, Enter, SCAN_F10});
  // The year 0 has become 2000, which is 0x07D0 with its low byte first, and month and day were
  // brought down to 12 and 31.
  EXPECT_THAT(setup.driver.block, ElementsAre(0xD0, 0x07, 12, 31));
}

TEST(Abuse, AnyAllocationMayFail) {
  SetupBed setup;
  const ifr::Ifr samples = SampleForms(setup);
  std::mt19937 random{4};
  for (uint32_t round = 0; round < 150; ++round) {
    // The page is opened with memory working, and the failure is armed afterwards, so that it
    // strikes while keys are handled.
    setup.bed.memory.StopFailing();
    if (!setup.firmware.IsRunning())
      setup.Show(samples);
    // Even rounds fail one of the next 200 allocations and odd rounds one of the next 2000, which
    // reaches both early and late work.
    setup.bed.memory.FailAllocation(1 + random() % (round % 2 == 0 ? 200 : 2000));
    for (const Key key : {Key{SCAN_DOWN}, Key{Enter}, Key{round % 3 == 0 ? SCAN_ESC : SCAN_F6}}) {
      // Each key may end the call, so this is asked again before every press.
      if (setup.firmware.IsRunning())
        setup.Press({key});
    }
  }
}

}  // namespace

}  // namespace qyx::test
