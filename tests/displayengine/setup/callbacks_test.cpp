// What the owners' callbacks, the layout's hot keys and its conditions do, as a user at the
// keyboard sees it.
#include "include/browser_pcds.h"
#include "include/browser_service.h"
#include "include/form_set_classes.h"
#include "tests/displayengine/setup/setup_test.h"

namespace qyx::test {
namespace {

using namespace ifr;
namespace layout = forms::layout;
using Call = FormDriver::Call;

// Accepts every callback and leaves the value as the user chose it, so that what a test sees
// depends on the browser alone.
EFI_STATUS Agree(const Call&, EFI_IFR_TYPE_VALUE&) { return EFI_SUCCESS; }

// On byte 0 of `setup.driver.block`, with the question id 1.
Ifr Speed(SetupBed& setup, uint8_t flags = 0) {
  FormDriver& owner = setup.driver;
  // The option values are also what is stored, so a 1 in the block reads as Medium. The driver
  // hears of the question only when `flags` has CallsBack.
  return OneOf({.prompt = owner.Id(u"Speed"), .id = 1, .store = 1, .flags = flags})
      .With(Option(owner.Id(u"Slow"), 0), Option(owner.Id(u"Medium"), 1),
            Option(owner.Id(u"Fast"), 2));
}

// The form set must have a form 2 for this to lead to. Id 9 stays clear of those that `Ask`
// derives from the small offsets used here.
Ifr More(SetupBed& setup) { return Goto({.prompt = setup.driver.Id(u"More"), .id = 9}, 2); }

// Enter opens the options, Down goes one further and Enter takes it, so Slow becomes Medium. The
// focus must already be on the question, and the edit is not saved.
void ChooseNext(SetupBed& setup) { setup.Press({Enter, SCAN_DOWN, Enter}); }

// Looks in the page panel alone, so the same words in a dialog or in the menu do not count.
bool OnPage(SetupBed& setup, StringView prompt) {
  return HasText(setup.MainWindow().FindChild(u"QyxSetupPagePanel"), prompt);
}

// The question that the browser takes for the one the user is on.
EFI_QUESTION_ID Current(SetupBed& setup) {
  // Without a current statement the answer is 0, which no question here has as its id.
  const auto* service = setup.bed.protocols.Find<BrowserServiceProtocol>();
  return service->currentStatement != nullptr ? service->currentStatement->questionId : 0;
}

// Starts a browse of the driver's form set that keeps the request it returns.
void Browse(SetupBed& setup, EFI_BROWSER_ACTION_REQUEST& request) {
  // Start comes back while the browse still runs on the firmware's thread, so `request` must
  // outlive that browse and has its answer only once `firmware.outcome` is set.
  setup.Start([&] {
    const auto* browser = setup.bed.protocols.Find<EFI_FORM_BROWSER2_PROTOCOL>();
    return browser->SendForm(browser, &setup.driver.hiiHandle, 1, nullptr, 0, nullptr, &request);
  });
}

class Callbacks : public testing::Test, public SetupBed {
 protected:
  Callbacks() : SetupBed(SmallMachine()) {}

  // Hands over the calls so far and empties the list, so each expectation sees only what happened
  // since the last one.
  std::vector<Call> TakeCalls() { return std::exchange(driver.calls, {}); }
};

TEST_F(Callbacks, ComeInTheirOrder) {
  driver.block = {0, 0, 0};
  driver.onCall = Agree;
  // Fan does not call back and question 3 is disabled, so neither may appear in the lists below.
  // The disabled one has no row either, which is why two steps down lead from Speed to More.
  Show(FormSet().With(Form(1).With(Speed(*this, CallsBack), Numeric(Ask(1, u"Fan")),
                                   DisableIf(True()).With(Numeric(
                                       {.id = 3, .store = 1, .offset = 2, .flags = CallsBack})),
                                   More(*this)),
                      Form(2).With(Text(driver.Id(u"A remark")))));
  // Each call is an action and a question id. The id 0 belongs to no question of this form set.
  EXPECT_THAT(TakeCalls(), ElementsAre(Call{FormOpen, 1}, Call{FormOpen, 0}, Call{Retrieve, 1}));
  ChooseNext(*this);
  EXPECT_THAT(TakeCalls(), ElementsAre(Call{Changing, 1}, Call{Changed, 1}, Call{FormClose, 0}));
  Press({SCAN_DOWN, SCAN_DOWN, Enter});
  ASSERT_TRUE(OnPage(*this, u"A remark"));
  // Leaving form 1 still reaches question 1, but form 2 has no question that calls back, so its
  // opening brings only the call with id 0.
  EXPECT_THAT(TakeCalls(), ElementsAre(Call{FormClose, 0}, Call{FormClose, 1}, Call{FormOpen, 0}));

  Press({SCAN_ESC});
  ASSERT_TRUE(OnPage(*this, u"More"));
  EXPECT_THAT(TakeCalls(), ElementsAre(Call{FormClose, 0}, Call{FormOpen, 1}, Call{FormOpen, 0},
                                       Call{Retrieve, 1}));
  // Medium was chosen but never saved, so leaving the first form asks before the edit is dropped.
  Press({SCAN_ESC});
  ASSERT_TRUE(HasText(Dialog(), u"Exit Discarding Changes"));
  Press({Enter});
  // Discarding tells the driver the value it has again.
  EXPECT_THAT(TakeCalls(), ElementsAre(Call{Changed, 1}, Call{FormClose, 0}, Call{FormClose, 1}));
  EXPECT_EQ(firmware.outcome, EFI_SUCCESS);
}

// In each round the user picks Medium, and the driver writes its own value over that 1. With
// EFI_UNSUPPORTED the driver's 2 is ignored and Medium stays; with success the 2 is taken and Fast
// shows; a denial brings Slow back. A 3 is accepted by the driver but refused by the question's
// own condition, so Slow stays there too.
TEST_F(Callbacks, AChangingOneDecidesWhichValueStays) {
  const struct {
    EFI_STATUS answer;
    uint8_t driversValue;
    const char16_t* shown;
    bool changed;
  } cases[] = {{EFI_UNSUPPORTED, 2, u"Medium", true},
               {EFI_SUCCESS, 2, u"Fast", true},
               {EFI_ACCESS_DENIED, 2, u"Slow", false},
               {EFI_SUCCESS, 3, u"Slow", false}};
  driver.block = {0};
  Show(FormSet().With(Form(1).With(
      Speed(*this, CallsBack).With(InconsistentIf(This() == Uint8(3), driver.Id(u"Too fast"))))));
  for (const auto& expected : cases) {
    SCOPED_TRACE(&expected - cases);
    // Set anew in each round, for that round's row. Actions other than Changing leave the value
    // alone, so only the choice itself is interfered with.
    driver.onCall = [&](const Call& call, EFI_IFR_TYPE_VALUE& value) {
      if (call.action != Changing)
        return EFI_SUCCESS;
      value.u8 = expected.driversValue;
      return expected.answer;
    };
    // Discarding at the end of the round before calls Changed as well, and that call must not be
    // counted in this one.
    TakeCalls();
    ChooseNext(*this);
    if (expected.driversValue == 3) {
      EXPECT_TRUE(HasText(Dialog(), u"Too fast"));
      Press({Enter});
    }
    EXPECT_EQ(ValueOf(u"Speed"), expected.shown);
    // `changed` converts to 1 or 0, so a second Changed call would fail the check too. The count
    // comes before Escape, because discarding adds another.
    EXPECT_EQ(std::ranges::count(driver.calls, Call{Changed, 1}), expected.changed);
    // Back to the start.
    Press({SCAN_ESC});
    if (Dialog() != nullptr)
      Press({Enter});
    // The browse must have returned before the thread is given the next one, which starts again
    // from the stored 0.
    ASSERT_TRUE(firmware.outcome);
    Start([this] { return SendForm(driver); });
  }
  EXPECT_THAT(driver.block, ElementsAre(0));
}

TEST(ActionRequests, HaveTheirEffects) {
  enum Place { Stays, BackOneForm, Out };
  // `stored` is byte 0 after the choice, and `shown` is the value on the page, null where that
  // page has gone. Together they tell saving from showing: FORM_APPLY gives 1 and Medium,
  // FORM_DISCARD gives 0 and Slow, and RECONNECT keeps Medium as an edit while the block still
  // holds 0.
  const struct {
    EFI_BROWSER_ACTION_REQUEST request;
    uint8_t stored;
    const char16_t* shown;
    Place place;
    bool reset;
  } cases[] = {{EFI_BROWSER_ACTION_REQUEST_RESET, 0, nullptr, Out, true},
               {EFI_BROWSER_ACTION_REQUEST_SUBMIT, 1, nullptr, Out, false},
               {EFI_BROWSER_ACTION_REQUEST_EXIT, 0, nullptr, Out, false},
               {EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT, 1, nullptr, BackOneForm, false},
               {EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT, 0, nullptr, BackOneForm, false},
               {EFI_BROWSER_ACTION_REQUEST_FORM_APPLY, 1, u"Medium", Stays, false},
               {EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD, 0, u"Slow", Stays, false},
               {EFI_BROWSER_ACTION_REQUEST_RECONNECT, 0, u"Medium", Stays, false}};
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.request);
    // Each row needs a new bed, since some requests end the browse and others leave another page
    // or value behind.
    SetupBed setup{SmallMachine()};
    setup.driver.block = {0};
    setup.driver.onCall = Agree;
    setup.driver.Publish(
        setup.FormSet().With(Form(1).With(More(setup)), Form(2).With(Speed(setup, CallsBack))));
    EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
    Browse(setup, request);
    setup.Press({Enter});
    // Set only after form 2 is open, so the callbacks of the opening do not carry the request and
    // those of the choice do.
    setup.driver.actionRequest = expected.request;
    ChooseNext(setup);

    EXPECT_EQ(setup.driver.block[0], expected.stored);
    // The checks below depend on this one: the returned request means something only after the
    // browse has ended, and the page can be read only while it runs.
    ASSERT_EQ(setup.firmware.outcome.has_value(), expected.place == Out);
    if (expected.place == Out)
      EXPECT_EQ(request == EFI_BROWSER_ACTION_REQUEST_RESET, expected.reset);
    else if (expected.place == BackOneForm)
      EXPECT_TRUE(OnPage(setup, u"More"));
    else
      EXPECT_EQ(setup.ValueOf(u"Speed"), expected.shown);
  }
}

TEST_F(Callbacks, ARequestedSubmitThatFailsStaysWithTheEdit) {
  driver.block = {0};
  driver.onCall = Agree;
  Show(FormSet().With(Form(1).With(Speed(*this, CallsBack))));
  driver.actionRequest = EFI_BROWSER_ACTION_REQUEST_SUBMIT;
  // The choice makes the browser submit, and the driver answers with this error. Once the notice
  // is dismissed the browse still runs, with Medium on the page and 0 in the block, so the edit is
  // not lost.
  driver.routeStatus = EFI_DEVICE_ERROR;
  ChooseNext(*this);
  EXPECT_TRUE(HasText(Dialog(), u"Failed to Save"));
  Press({Enter});
  EXPECT_FALSE(firmware.outcome);
  EXPECT_EQ(ValueOf(u"Speed"), u"Medium");
  EXPECT_THAT(driver.block, ElementsAre(0));
}

// Each action on a key of its own. The keys of a form set replace those of the board.
layout::Section LetterKeys() {
  using enum HotKeyAction;
  // In this function `Enter` is the hot key's action, because the enumerators brought in above
  // hide the character of that name. The key's id is the code of its letter, 110 for 'n', so
  // different letters cannot share an id.
  const auto key = [](char16_t name, layout::HotKeyFields fields) {
    fields.id = name;
    return layout::HotKey(fields).With(layout::Property("key-string", layout::Text({&name, 1})));
  };
  // The keys are tied to TestGuid(1), the guid that `FormSet()` takes by default. Their targets
  // are ids in the next test: 2 is Fan, and 4 is Pump on form 2.
  return layout::Vfr(9).With(
      layout::FormSet(TestGuid(1))
          .With(key(u'n', {.action = None}), key(u'h', {.action = ShowHelp}),
                key(u'k', {.action = Up}), key(u'j', {.action = Down}),
                key(u'-', {.action = PreviousValue}), key(u'+', {.action = NextValue}),
                key(u'x', {.action = Discard}), key(u'z', {.action = DiscardAndExit}),
                key(u'f', {.action = LoadDefault}), key(u'w', {.action = Submit}),
                key(u'q', {.action = SaveAndExit}), key(u'i', {.action = Enter}),
                key(u'e', {.action = Enter, .targetQuestion = 2}), key(u'c', {.action = Callback}),
                key(u'g', {.action = GotoForm, .targetForm = 2, .targetQuestion = 4}),
                key(u'o', {.action = Callback, .targetQuestion = ExitHotKeyQuestionId})));
}

TEST(HotKeys, EveryActionHasItsEffect) {
  using Check = std::function<void(SetupBed&)>;
  const auto choose = [](SetupBed& setup) { ChooseNext(setup); };
  const auto goThere = [](SetupBed& setup) { setup.Press({u'g'}); };
  // It also demands that no dialog is open and that the browse goes on. The rows for Submit and
  // SaveAndExit, with 1 as the stored value, must therefore save without asking and without
  // leaving. The inner lambda copies its arguments because it is called long after this one has
  // returned.
  const auto shows = [](const char16_t* speed, uint8_t stored = 0) {
    return [=](SetupBed& setup) {
      EXPECT_EQ(setup.ValueOf(u"Speed"), speed);
      EXPECT_EQ(setup.driver.block[0], stored);
      EXPECT_EQ(setup.Dialog(), nullptr);
      EXPECT_FALSE(setup.firmware.outcome);
    };
  };
  const auto isOn = [](EFI_QUESTION_ID id) {
    return [=](SetupBed& setup) { EXPECT_EQ(Current(setup), id); };
  };
  // `before` brings about the state that a key needs, such as an unsaved Medium for those that
  // discard or save, and is empty where the new page will do. The '-' key wraps round, from Slow,
  // the first option, to Fast, the last.
  const struct {
    char16_t key;
    Check before;
    Check after;
  } cases[] = {
      {u'n', {}, shows(u"Slow")},
      {u'h',
       {},
       [](SetupBed& setup) { EXPECT_TRUE(HasText(setup.Dialog(), u"Displays General Help")); }},
      {u'j', {}, isOn(2)},
      {u'k', [](SetupBed& setup) { setup.Press({SCAN_DOWN}); }, isOn(1)},
      {u'+', {}, shows(u"Medium")},
      {u'-', {}, shows(u"Fast")},
      {u'x', choose, shows(u"Slow")},
      {u'z', choose,
       [](SetupBed& setup) { EXPECT_TRUE(HasText(setup.Dialog(), u"Exit Discarding Changes")); }},
      {u'f', {}, [](SetupBed& setup) { EXPECT_EQ(setup.ValueOf(u"Fan"), u"9"); }},
      {u'w', choose, shows(u"Medium", 1)},
      {u'q', choose, shows(u"Medium", 1)},
      {u'i', {}, [](SetupBed& setup) { EXPECT_TRUE(HasText(setup.Dialog(), u"Medium")); }},
      {u'e',
       {},
       [](SetupBed& setup) {
         // The key moves the focus to its target first, so Fan opens although Speed had the focus.
         EXPECT_EQ(Current(setup), 2);
         EXPECT_TRUE(HasText(setup.Dialog(), u"Fan"));
       }},
      {u'c',
       {},
       [](SetupBed& setup) {
         // This key names no target, so the callback goes to the question with the focus, Speed.
         EXPECT_THAT(setup.driver.calls, testing::Contains(Call{HotKeyCallbackAction, 1}));
       }},
      {u'g',
       {},
       [](SetupBed& setup) {
         EXPECT_TRUE(OnPage(setup, u"Pump"));
         EXPECT_EQ(Current(setup), 4);
       }},
      {u'o', goThere, [](SetupBed& setup) { EXPECT_TRUE(OnPage(setup, u"More")); }},
      {u'o',
       [](SetupBed& setup) {
         setup.Press({u'g'});
         // While the flag is clear, the same key only goes back from form 2 to form 1. With the
         // flag set it ends the whole browse and clears the flag again.
         setup.bed.pcds.Set(HotKeyExitFlag, true);
       },
       [](SetupBed& setup) {
         EXPECT_EQ(setup.firmware.outcome, EFI_SUCCESS);
         EXPECT_FALSE(setup.bed.pcds.Get(HotKeyExitFlag));
       }},
  };
  for (const auto& [key, before, after] : cases) {
    // C++20 does not let a char16_t be written to a narrow stream, hence the cast. It loses
    // nothing, as these keys are all ASCII.
    SCOPED_TRACE(testing::Message() << static_cast<char>(key));
    SetupBed setup{SmallMachine(LetterKeys)};
    setup.bed.pcds.Set(HotKeyExitFlag, false);
    // Speed is byte 0, Fan byte 1 and Pump byte 3. `Ask` adds one to the offset, which gives Pump
    // the id 4 that the 'g' key looks for.
    setup.driver.block = {0, 0, 0, 0};
    setup.driver.onCall = Agree;
    setup.Show(setup.FormSet().With(
        Form(1).With(Speed(setup), Numeric(setup.Ask(1, u"Fan")).With(Default(9)), More(setup)),
        Form(2).With(Numeric(setup.Ask(3, u"Pump")))));
    if (before)
      before(setup);
    setup.Press({key});
    after(setup);
  }
}

// Letters beside the board's own keys of the setup utility.
layout::Section SidewaysLetters() {
  const auto key = [](char16_t name, HotKeyAction action) {
    return layout::HotKey({.id = name, .action = action})
        .With(layout::Property("key-string", layout::Text({&name, 1})));
  };
  return layout::Vfr(9).With(
      layout::FormSet(SetupUtilityClassGuid)
          .With(key(u'l', HotKeyAction::Left), key(u'r', HotKeyAction::Right)));
}

TEST(HotKeys, TurnBetweenTheMenuAndThePage) {
  SetupBed setup{SmallMachine(SidewaysLetters)};
  setup.EnterSetup();
  canvas::Control& menu = setup.Find(u"QyxSetupMenuPanel");
  canvas::Control& page = setup.Find(u"QyxSetupPagePanel");
  ASSERT_TRUE(HasFocus(menu));
  setup.Press({u'r'});
  EXPECT_TRUE(HasFocus(page));
  EXPECT_FALSE(HasFocus(menu));
  setup.Press({u'l'});
  EXPECT_TRUE(HasFocus(menu));
  // F10 is one of the board's keys and must still work beside the two letters.
  setup.Press({SCAN_F10});
  EXPECT_TRUE(HasText(setup.Dialog(), u"Setup Confirmation"));
}

// The layout's conditions may name only the questions that it imports itself.
constexpr EFI_QUESTION_ID ImportedSpeed = 0x700;

// The rows of the next test follow the speed of a device.
layout::Section Conditions() {
  using layout::Condition;
  // Question 2 of the source's form 1 is known here as ImportedSpeed. Of the two SuppressIf
  // conditions on question 1 the second wins, so its row goes only at speed 2. Question 2 is gray
  // at speed 1; its SuppressIf names question 1, which is not imported, and so has no effect even
  // while that question holds 0.
  return layout::Vfr(9).With(
      layout::FormSet(TestGuid(1))
          .With(layout::FormSetImport(TestGuid(2), 1, 2, 0xFFFF, ImportedSpeed),
                layout::Form(1).With(
                    layout::Question(1).With(Condition(SuppressIf(True())),
                                             Condition(SuppressIf(EqIdVal(ImportedSpeed, 2)))),
                    layout::Question(2).With(Condition(GrayOutIf(EqIdVal(ImportedSpeed, 1))),
                                             Condition(SuppressIf(EqIdVal(1, 0)))))));
}

TEST(LayoutFlows, ItsConditionsFollowWhatTheUserChooses) {
  SetupBed setup{SmallMachine(Conditions)};
  FormDriver& device = setup.AddDriver();
  // Speed is byte 1 and starts at 1, Slow, so at first Gone is visible and Gray is gray.
  device.block = {0, 1};
  device.Publish(
      ifr::FormSet(TestGuid(2))
          .With(VarStore(1, TestGuid(2), "Device", 2),
                Form(1).With(
                    OneOf({.prompt = device.Id(u"Speed"), .id = 2, .store = 1, .offset = 1})
                        .With(Option(device.Id(u"Slow"), 1), Option(device.Id(u"Fast"), 2)))));
  setup.driver.block = {0, 0};
  // The import lands in a form of its own, the lowest that is free.
  setup.Show(setup.FormSet().With(
      Form(1).With(Numeric(setup.Ask(0, u"Gone")), Numeric(setup.Ask(1, u"Gray")),
                   Goto({.prompt = setup.driver.Id(u"Device"), .id = 9}, 2))));
  // Only the last of two conditions of one kind counts, and question 1 is not the target's own.
  EXPECT_TRUE(OnPage(setup, u"Gone"));
  // A gray row can take the focus, but Enter opens nothing on it.
  setup.Press({SCAN_DOWN, Enter});
  EXPECT_EQ(Current(setup), 2);
  EXPECT_EQ(setup.Dialog(), nullptr);

  setup.Press({SCAN_DOWN, Enter});
  ASSERT_TRUE(OnPage(setup, u"Speed"));
  // Speed goes from 1 to 2. Nothing has asked for a save, yet form 1 must already follow the new
  // value when Escape returns to it.
  ChooseNext(setup);
  setup.Press({SCAN_ESC});
  EXPECT_FALSE(OnPage(setup, u"Gone"));
  setup.Press({SCAN_UP, Enter});
  EXPECT_EQ(Current(setup), 2);
  EXPECT_TRUE(HasText(setup.Dialog(), u"Gray"));
}

TEST(Imports, AConditionFollowsAQuestionOfTheSourceThatWasNotImported) {
  SetupBed setup{SmallMachine()};
  FormDriver& source = setup.AddDriver();
  source.block = {0, 0};
  source.Publish(
      ifr::FormSet(TestGuid(2))
          .With(
              VarStore(1, TestGuid(2), "Device", 2),
              Form(1).With(
                  CheckBox({.prompt = source.Id(u"Locked"), .id = 1, .store = 1}),
                  GrayOutIf(EqIdVal(1, 1))
                      .With(OneOf({.prompt = source.Id(u"Speed"), .id = 2, .store = 1, .offset = 1})
                                .With(Option(source.Id(u"Slow"), 0),
                                      Option(source.Id(u"Fast"), 1))))));
  // The target's own question 1 must not be mistaken for that of the source.
  setup.driver.block = {1};
  // Own is question 1 of the target and holds 1, the very value that would gray the row if the
  // condition were looked up here. The imported question gets the id 50.
  setup.driver.Publish(setup.FormSet().With(
      Form(1).With(Numeric(setup.Ask(0, u"Own")), Import(TestGuid(2), 1, 2, 50))));
  // Opens the form set anew each time, so the condition meets what the source holds at that
  // moment. It closes the options if they opened and then the page, so that the next call can
  // start.
  const auto opensSpeed = [&] {
    setup.Start([&] { return setup.SendForm(setup.driver); });
    setup.Press({SCAN_DOWN, Enter});
    EXPECT_EQ(Current(setup), 50);
    const bool opened = setup.Dialog() != nullptr;
    setup.Press({SCAN_ESC});
    if (opened)
      setup.Press({SCAN_ESC});
    EXPECT_TRUE(setup.firmware.outcome);
    return opened;
  };
  EXPECT_TRUE(opensSpeed());
  // Locked changes in the source's storage between two browses. The row then still takes the focus
  // but no longer opens.
  source.block[0] = 1;
  EXPECT_FALSE(opensSpeed());
}

}  // namespace
}  // namespace qyx::test
