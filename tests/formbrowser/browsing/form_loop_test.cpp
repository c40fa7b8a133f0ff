// Callbacks, refreshes, navigation, and events that make no sense.
#include "formbrowser/values/config_calls.h"
#include "platform/runtime/device_path.h"
#include "platform/runtime/hii.h"
#include "tests/formbrowser/browsing/user.h"

namespace qyx::test {
namespace {

using namespace ifr;
using namespace std::chrono_literals;
using Call = FormDriver::Call;

class FormLoopTest : public testing::Test, protected User {
 protected:
  std::vector<Call> TakeCalls() { return std::exchange(driver.calls, {}); }

  // At system scope, as the setup utility runs, the browse holds both drivers' form sets and every
  // change waits for one save; at a narrower one it holds the driver's alone.
  void EnterAt(BrowserScope scope, const FormDriver& other) {
    browser::Browser().scope = scope;
    if (scope == BrowserScope::System)
      Enter({driver.hiiHandle, other.hiiHandle});
    else
      Enter(driver);
  }
};

TEST_F(FormLoopTest, CallbacksComeInOrder) {
  EnterForm(Numeric(Byte(1, 0, CallsBack)), Numeric(Byte(2)),
            DisableIf(True()).With(Numeric(Byte(3, 0, CallsBack))));
  EXPECT_THAT(TakeCalls(), ElementsAre(Call{FormOpen, 1}, Call{FormOpen, 0}, Call{Retrieve, 1}));
  Change(1, 5);
  EXPECT_THAT(TakeCalls(), ElementsAre(Call{Changing, 1}, Call{Changed, 1}, Call{FormClose, 0}));
  Send(DISPLAY_EVENT_EXIT);
  EXPECT_THAT(TakeCalls(), ElementsAre(Call{FormClose, 0}, Call{FormClose, 1}));
}

TEST_F(FormLoopTest, AChangingCallbackDecidesWhichValueStays) {
  EnterForm(Numeric(Byte(1, 0, CallsBack))
                .With(InconsistentIf(This() == Uint8(13), driver.Id(u"Unlucky"))));
  const auto change = [&](uint8_t entered, EFI_STATUS answer, uint8_t driversValue) {
    driver.onCall = [=](const Call& call, EFI_IFR_TYPE_VALUE& value) {
      if (call.action != Changing)
        return EFI_UNSUPPORTED;
      value.u8 = driversValue;
      return answer;
    };
    TakeCalls();
    Change(1, entered);
  };
  change(5, EFI_UNSUPPORTED, 99);
  EXPECT_EQ(Value(1), 5u);
  change(6, EFI_SUCCESS, 7);
  EXPECT_EQ(Value(1), 7u);
  change(8, EFI_ACCESS_DENIED, 8);
  EXPECT_EQ(Value(1), 7u);
  EXPECT_THAT(TakeCalls(), testing::Not(testing::Contains(Call{Changed, 1})));
  change(13, EFI_SUCCESS, 13);
  EXPECT_THAT(Dismiss(), ElementsAre(u"Unlucky"));
  EXPECT_EQ(Value(1), 7u);
}

TEST(ActionRequests, HaveTheirEffects) {
  enum Place { Stays, BackOneForm, Out };
  const struct {
    EFI_BROWSER_ACTION_REQUEST request;
    uint8_t stored;
    uint8_t shown;
    Place place;
    bool reset;
  } cases[] = {{EFI_BROWSER_ACTION_REQUEST_RESET, 0, 0, Out, true},
               {EFI_BROWSER_ACTION_REQUEST_SUBMIT, 5, 0, Out, false},
               {EFI_BROWSER_ACTION_REQUEST_EXIT, 0, 0, Out, false},
               {EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT, 5, 0, BackOneForm, false},
               {EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT, 0, 0, BackOneForm, false},
               {EFI_BROWSER_ACTION_REQUEST_FORM_APPLY, 5, 5, Stays, false},
               {EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD, 0, 0, Stays, false},
               {EFI_BROWSER_ACTION_REQUEST_RECONNECT, 0, 5, Stays, false}};
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.request);
    User user;
    user.driver.onCall = [](const Call&, EFI_IFR_TYPE_VALUE&) { return EFI_SUCCESS; };
    user.EnterForms(Form(1).With(Goto({.id = 9}, 2)) +
                    Form(2).With(Numeric(Byte(1, 0, CallsBack))));
    user.Open(9);
    user.driver.actionRequest = expected.request;
    user.Change(1, 5);

    EXPECT_EQ(user.driver.block[0], expected.stored);
    ASSERT_EQ(user.outcome.has_value(), expected.place == Out);
    if (expected.place == Out)
      EXPECT_EQ(user.actionRequest == EFI_BROWSER_ACTION_REQUEST_RESET, expected.reset);
    else if (expected.place == BackOneForm)
      EXPECT_EQ(user.Page().formId, 1);
    else
      EXPECT_EQ(user.Value(1), expected.shown);
  }
}

TEST_F(FormLoopTest, ARequestedSubmitThatFailsDoesNotLeave) {
  driver.onCall = [](const Call&, EFI_IFR_TYPE_VALUE&) { return EFI_SUCCESS; };
  EnterForm(Numeric(Byte(1, 0, CallsBack)));
  driver.actionRequest = EFI_BROWSER_ACTION_REQUEST_SUBMIT;
  driver.routeStatus = EFI_DEVICE_ERROR;
  Change(1, 5);
  EXPECT_THAT(Dismiss(), ElementsAre(u"Failed to Save"));
  EXPECT_EQ(Value(1), 5u);
}

TEST_F(FormLoopTest, IntervalsAndEventsReloadTheirQuestions) {
  EnterForm(RefreshId(TestGuid(6)), Numeric(Byte(1)).With(Refresh(3)),
            Numeric(Byte(2)).With(RefreshId(TestGuid(5))), Numeric(Byte(3)));
  const auto values = [&] { return std::vector{Value(1), Value(2), Value(3)}; };
  std::ranges::fill(driver.block, 4);
  Wait(2900ms);
  EXPECT_THAT(values(), ElementsAre(0, 0, 0));
  Wait(200ms);
  EXPECT_THAT(values(), ElementsAre(4, 0, 0));
  bed.events.SignalGroup(TestGuid(5));
  Settle();
  EXPECT_THAT(values(), ElementsAre(4, 4, 0));
  bed.events.SignalGroup(TestGuid(6));
  Settle();
  EXPECT_THAT(values(), ElementsAre(4, 4, 4));
}

TEST_F(FormLoopTest, AClockTicksOnceASecondAndSparesTheValueOfAnOpenDialog) {
  EnterForm(Time({.id = 9}, QF_TIME_STORAGE_TIME),
            OneOf(Byte(1)).With(Option(0, 0), Option(driver.Id(u"On"), 1)));
  engine.events.clear();
  for (int step = 0; step < 25; ++step)
    Wait(100ms);
  EXPECT_EQ(engine.Count(DISPLAY_EVENT_REFRESH_FORM), 2u);
  EXPECT_EQ(Question(9).hiiValue.value.time.Second, 2);

  Open(1);
  Wait(3s);
  Choose(u"On");
  EXPECT_EQ(Value(1), 1u);
}

TEST_F(FormLoopTest, FormsThatADriverReplacesAreLoadedAgain) {
  const Ifr first = Form(1).With(Numeric(Byte(1)), Goto({.id = 9, .flags = CallsBack}, 2));
  const Ifr second = Form(2).With(Text(driver.Id(u"Made just now")));
  driver.onCall = [&](const Call& call, EFI_IFR_TYPE_VALUE&) {
    if (call == Call{Changing, 9})
      driver.Publish(FormSetOf(driver, TestGuid(1)).With(first, second));
    return EFI_SUCCESS;
  };
  EnterForms(first);
  Change(1, 5);
  Open(9);
  EXPECT_THAT(Prompts(), ElementsAre(u"Made just now"));
  Send(DISPLAY_EVENT_DISCARD_EXIT);
  EXPECT_EQ(Value(1), 5u);
  EXPECT_EQ(Service().currentStatement->questionId, 9);

  ASSERT_OK(RemoveHiiPackages(driver.hiiHandle));
  Settle();
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(Failed(*outcome));
}

TEST_F(FormLoopTest, GotosThatLeadNowhereStay) {
  EnterForms(
      Form(1).With(Goto({.id = 1}, 2), Goto({.id = 2}, 77), Goto({.id = 3}, 1, 0, TestGuid(77)),
                   Goto({.id = 4}, 0, 2), Goto({.id = 5}, 3)) +
      SuppressIf(True()).With(Form(2)) + Form(3).With(Modal(), Goto({.id = 6}, 1, 0, TestGuid(1))));
  Open(1);
  EXPECT_THAT(Dismiss(), ElementsAre(u"Form is suppressed. Nothing is displayed."));
  Open(2);
  EXPECT_THAT(Dismiss(), ElementsAre(u"Form not found, return!"));
  Open(3);
  Open(4);
  EXPECT_EQ(Page().formId, 1);
  EXPECT_EQ(Service().currentStatement->questionId, 2);
  Open(5);
  Open(6);
  EXPECT_EQ(Page().formId, 3);
}

// A goto that names a form set by its GUID loads that form set, which ends the browse when it lacks
// the form or the form is suppressed, unless that would lose a change that the user was not asked
// about.
enum class GotoOutcome { Arrives, EndsTheBrowse, StaysWithItsChanges };

struct GotoIntoAFormSetCase {
  const char* name;
  BrowserScope scope;
  EFI_GUID formSet;
  EFI_FORM_ID form;
  bool changed;
  GotoOutcome outcome;
};

constexpr EFI_GUID OnDisplay = TestGuid(1);
constexpr EFI_GUID Another = TestGuid(2);
constexpr EFI_FORM_ID Missing = 77;
constexpr EFI_FORM_ID Suppressed = 8;
constexpr BrowserScope FormScope = BrowserScope::Form;
constexpr BrowserScope FormSetScope = BrowserScope::FormSet;
constexpr BrowserScope SystemScope = BrowserScope::System;

const GotoIntoAFormSetCase GotoIntoAFormSetCases[] = {
    {"AnotherUnchanged", FormSetScope, Another, Missing, false, GotoOutcome::EndsTheBrowse},
    {"AnotherDiscarded", FormSetScope, Another, Missing, true, GotoOutcome::EndsTheBrowse},
    {"AnotherUnchangedAtSystemScope", SystemScope, Another, Missing, false,
     GotoOutcome::EndsTheBrowse},
    {"AnotherChangedAtSystemScope", SystemScope, Another, Missing, true,
     GotoOutcome::StaysWithItsChanges},
    {"AnotherFormChangedAtSystemScope", SystemScope, Another, 7, true, GotoOutcome::Arrives},
    {"OnDisplayUnchanged", FormSetScope, OnDisplay, Missing, false, GotoOutcome::EndsTheBrowse},
    {"OnDisplayChanged", FormSetScope, OnDisplay, Missing, true, GotoOutcome::StaysWithItsChanges},
    {"OnDisplayChangedAtFormScope", FormScope, OnDisplay, Missing, true,
     GotoOutcome::StaysWithItsChanges},
    {"SuppressedUnchangedAtSystemScope", SystemScope, Another, Suppressed, false,
     GotoOutcome::EndsTheBrowse},
    {"SuppressedChangedAtSystemScope", SystemScope, Another, Suppressed, true,
     GotoOutcome::StaysWithItsChanges},
    {"SuppressedDiscarded", FormSetScope, Another, Suppressed, true, GotoOutcome::EndsTheBrowse},
};

class GotoIntoAFormSet : public FormLoopTest,
                         public testing::WithParamInterface<GotoIntoAFormSetCase> {};

TEST_P(GotoIntoAFormSet, EndsTheBrowseOnlyWhereNoChangeIsLost) {
  const GotoIntoAFormSetCase& test = GetParam();
  FormDriver& other = AddDriver();
  other.block = {0};
  other.Publish(FormSetOf(other, Another)
                    .With(Form(7).With(Numeric(Byte(1))),
                          SuppressIf(True()).With(Form(Suppressed).With(Numeric(Byte(1))))));
  driver.block.resize(12);
  driver.Publish(
      FormSetOf(driver, OnDisplay)
          .With(Form(1).With(Numeric(Byte(1)), Goto({.id = 9}, test.form, 0, test.formSet))));
  EnterAt(test.scope, other);
  if (test.changed)
    Change(1, 5);
  Open(9);
  // Leaving a changed form set at a narrower scope asks first.
  if (test.changed && test.scope != SystemScope && test.formSet == Another)
    Press(u"Yes");

  const char16_t* message = test.form == Suppressed ? u"Form is suppressed. Nothing is displayed."
                                                    : u"Form not found, return!";
  switch (test.outcome) {
    case GotoOutcome::Arrives:
      EXPECT_EQ(Page().formSetGuid, test.formSet);
      EXPECT_EQ(Page().formId, test.form);
      break;
    case GotoOutcome::EndsTheBrowse:
      if (test.form == Suppressed)
        EXPECT_THAT(Dismiss(), ElementsAre(message));
      EXPECT_EQ(outcome, EFI_NOT_FOUND);
      break;
    case GotoOutcome::StaysWithItsChanges:
      EXPECT_THAT(Dismiss(), ElementsAre(message));
      EXPECT_EQ(Page().formSetGuid, OnDisplay);
      EXPECT_EQ(Page().formId, 1);
      EXPECT_EQ(Value(1), 5u);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(, GotoIntoAFormSet, testing::ValuesIn(GotoIntoAFormSetCases),
                         [](const auto& info) { return info.param.name; });

// Going back to the parent form set loads it again, and its form may have gone or been suppressed
// since. That ends the browse, unless it would lose a change that the user was not asked about.
struct BackToAParentFormSetCase {
  const char* name;
  BrowserScope scope;
  bool suppressed;  // Else the form has gone.
  bool changed;
  bool staysWithItsChanges;
};

const BackToAParentFormSetCase BackToAParentFormSetCases[] = {
    {"SuppressedUnchangedAtSystemScope", SystemScope, true, false, false},
    {"SuppressedChangedAtSystemScope", SystemScope, true, true, true},
    {"SuppressedDiscarded", FormSetScope, true, true, false},
    {"SuppressedDiscardedAtFormScope", FormScope, true, true, false},
    {"GoneUnchangedAtSystemScope", SystemScope, false, false, false},
    {"GoneChangedAtSystemScope", SystemScope, false, true, true},
    {"GoneDiscarded", FormSetScope, false, true, false},
};

class BackToAParentFormSet : public FormLoopTest,
                             public testing::WithParamInterface<BackToAParentFormSetCase> {};

TEST_P(BackToAParentFormSet, EndsTheBrowseOnlyWhereNoChangeIsLost) {
  const BackToAParentFormSetCase& test = GetParam();
  FormDriver& other = AddDriver();
  other.block = {0};
  other.Publish(FormSetOf(other, Another).With(Form(7).With(Numeric(Byte(1)))));
  driver.block.resize(12);
  const Ifr parent = Form(1).With(Numeric(Byte(2)), Goto({.id = 9}, 7, 0, Another));
  driver.Publish(FormSetOf(driver, OnDisplay).With(parent));
  EnterAt(test.scope, other);
  Open(9);
  ASSERT_EQ(Page().formSetGuid, Another);
  if (test.changed)
    Change(1, 5);
  // The parent's driver replaces its forms meanwhile.
  driver.Publish(FormSetOf(driver, OnDisplay)
                     .With(test.suppressed ? SuppressIf(True()).With(parent) : Form(3)));
  Send(DISPLAY_EVENT_DISCARD_EXIT);
  // Leaving a changed form or form set at a narrower scope asks first.
  if (test.changed && test.scope != SystemScope) {
    EXPECT_THAT(Dialog().body, ElementsAre(u"Exit Discarding Changes"));
    Press(u"Yes");
  }

  if (test.suppressed)
    EXPECT_THAT(Dismiss(), ElementsAre(u"Form is suppressed. Nothing is displayed."));
  if (!test.staysWithItsChanges) {
    EXPECT_EQ(outcome, EFI_NOT_FOUND);
    return;
  }
  if (!test.suppressed)
    EXPECT_THAT(Dismiss(), ElementsAre(u"Form not found, return!"));
  EXPECT_FALSE(outcome);
  EXPECT_EQ(Page().formSetGuid, Another);
  EXPECT_EQ(Page().formId, 7);
  EXPECT_EQ(Value(1), 5u);
}

INSTANTIATE_TEST_SUITE_P(, BackToAParentFormSet, testing::ValuesIn(BackToAParentFormSetCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(FormLoopTest, AParentFormThatAChangeSuppressesKeepsTheChange) {
  browser::Browser().scope = BrowserScope::FormSet;
  EnterForms(SuppressIf(EqIdVal(2, 1)).With(Form(1).With(Goto({.id = 9}, 2))) +
             Form(2).With(Numeric(Byte(2))));
  Open(9);
  Change(2, 1);
  Send(DISPLAY_EVENT_DISCARD_EXIT);
  EXPECT_THAT(Dismiss(), ElementsAre(u"Form is suppressed. Nothing is displayed."));
  EXPECT_FALSE(outcome);
  EXPECT_EQ(Page().formId, 2);
  EXPECT_EQ(Value(2), 1u);
}

TEST_F(FormLoopTest, AGotoAsksAboutTheChangesBeforeItLooksAtTheTarget) {
  browser::Browser().scope = BrowserScope::Form;
  EnterForms(Form(1).With(Numeric(Byte(1)), Goto({.id = 9}, 2)) + SuppressIf(True()).With(Form(2)));
  Change(1, 5);
  Open(9);
  EXPECT_THAT(Dialog().body, ElementsAre(u"Exit Discarding Changes"));
  Press(u"No");
  EXPECT_EQ(Value(1), 5u);

  Open(9);
  Press(u"Yes");
  EXPECT_THAT(Dismiss(), ElementsAre(u"Form is suppressed. Nothing is displayed."));
  EXPECT_EQ(Page().formId, 1);
  EXPECT_EQ(Value(1), 0u);
}

TEST_F(FormLoopTest, LeavingAChangedFormSetAsksFirst) {
  FormDriver& other = AddDriver();
  other.block = {0};
  other.Publish(FormSetOf(other, TestGuid(2)).With(Form(7).With(Numeric(Byte(1)))));
  EnterForm(Numeric(Byte(1)), Goto({.id = 9}, 7, 0, TestGuid(2)));
  const uint32_t home = Page().pageId;
  Change(1, 5);
  Open(9);
  Press(u"No");
  EXPECT_EQ(Value(1), 5u);
  Open(9);
  Press(u"Yes");
  EXPECT_EQ(Page().formSetGuid, TestGuid(2));

  Change(1, 6);
  Send(DISPLAY_EVENT_DISCARD_EXIT);
  Press(u"Yes");
  EXPECT_EQ(Page().pageId, home);
  EXPECT_EQ(Value(1), 0u);

  // The menu's page is still the current one, but its form is not in the form set on display.
  Open(9);
  SelectPage(home);
  EXPECT_EQ(Page().pageId, home);
}

TEST_F(FormLoopTest, ADevicePathTellsTwoDevicesOfOneKindApart) {
  for (const uint8_t value : {1, 2}) {
    FormDriver& device = AddDriver();
    device.block = {value};
    device.Publish(FormSetOf(device, TestGuid(2)).With(Form(1).With(Numeric(Byte(1)))));
  }
  EnterForm(Goto({.id = 9}, 1, 0, TestGuid(2), driver.Id(u"The last device")));
  Open(9);
  EXPECT_TRUE(Dismiss().at(0).starts_with(u"Convert string to device path fail."));

  EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL converter{
      .ConvertTextToDevicePath = [](const char16_t*) EFIAPI {
        EFI_HANDLE last = Bed().protocols.HandlesWith(EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid).back();
        return Must(DevicePath::From(Must(DevicePathView::OfHandle(last)))).Release();
      }};
  browser::Browser().devicePathFromText = &converter;
  Open(9);
  EXPECT_EQ(Value(1), 2u);
}

TEST_F(FormLoopTest, ButtonsLoadDefaultsAndRouteTheirStrings) {
  const String header = Must(MakeConfigHeader(TestGuid(1), u"Data", driver.driverHandle));
  const EFI_STRING_ID string = driver.Id(std::u16string{header} + u"&OFFSET=7&WIDTH=1&VALUE=2a");
  EnterForm(Numeric(Byte(1)).With(Default(4, EFI_HII_DEFAULT_CLASS_SAFE)),
            ResetButton(0, 0, EFI_HII_DEFAULT_CLASS_SAFE), Action({.id = 8}, string),
            Action({.id = 9}, driver.Id(u"GUID= and no more")));
  auto select = MakeEvent<QuestionEvent>(DISPLAY_EVENT_SELECT_QUESTION);
  select.pageId = Page().pageId;
  select.opCode = browser::Browser().run.currentSelection->form->statements[1]->opCode;
  Send(select.header);
  Send(MakeEvent<QuestionEvent>(DISPLAY_EVENT_OPEN_QUESTION).header);
  EXPECT_EQ(Value(1), 4u);
  EXPECT_EQ(Service().currentStatement->operand, EFI_IFR_RESET_BUTTON_OP);

  Open(9);
  Open(8);
  EXPECT_EQ(hii.routing.routed.size(), 1u);
  EXPECT_EQ(driver.block[7], 0x2A);

  // A refusal is no reason to end the browse and lose the other edits.
  Change(1, 5);
  driver.routeStatus = EFI_ACCESS_DENIED;
  Open(8);
  EXPECT_THAT(Dismiss(), ElementsAre(u"Failed to Save"));
  EXPECT_FALSE(outcome);
  EXPECT_EQ(Value(1), 5u);
}

TEST_F(FormLoopTest, OnlyWhatCanBeSelectedOpens) {
  EnterForm(GrayOutIf(True()).With(OneOf(Byte(1)).With(Option(0, 0)), Goto({.id = 8}, 2)),
            Numeric(Byte(2, 0, EFI_IFR_FLAG_READ_ONLY)), Numeric(Byte(3)));
  for (const EFI_QUESTION_ID id : {1, 8, 2}) {
    Open(id);
    EXPECT_EQ(Service().currentStatement->questionId, id);
    EXPECT_FALSE(engine.dialog);
    EXPECT_EQ(Page().formId, 1);
  }
  Open(3);
  EXPECT_TRUE(engine.dialog);
}

TEST_F(FormLoopTest, TheFrontPageCannotBeLeft) {
  driver.Publish(FormSet(FrontPageFormSetGuid).With(Form(1)));
  Enter(driver);
  Send(DISPLAY_EVENT_DISCARD_EXIT);
  EXPECT_FALSE(outcome);
}

TEST_F(FormLoopTest, EventsThatMakeNoSenseChangeNothing) {
  driver.block = {1, 1, 1, 2, 0, 0, 0, 0};
  EnterForm(Numeric(Byte(1), {.maximum = 9}), OneOf(Byte(2)).With(Option(0, 1)),
            OrderedList(Byte(3), 2).With(Option(0, 1), Option(0, 2)), StringField(Byte(5), 0, 2),
            GrayOutIf(True()).With(CheckBox({.id = 6})));
  engine.events.clear();

  for (const uint32_t size : {0u, 11u, 63u, 0x10000u, UINT32_MAX})
    Send({size, DISPLAY_EVENT_CHANGE_VALUE});
  Send({4, DISPLAY_EVENT_EXIT});
  Send(DisplayEventType{0x7777});
  SelectPage(MakePageId(1, 0));
  SelectPage(MakePageId(0, 77));
  Select(77);
  HotKey({.action = HotKeyAction{77}});
  HotKey({.action = HotKeyAction::Submit, .formSetGuid = TestGuid(77)});
  EXPECT_THAT(engine.events, IsEmpty());

  Change(1, 10);
  SendValue(browser::MakeUint64(2), 77);
  SendValue(PoolTexts({u"2"}));
  Change(2, 2);
  Change(6, 1);
  Select(3);
  SendValue(PoolValue(EFI_IFR_TYPE_BUFFER, {2, 1, 2}));
  Select(5);
  SendValue(PoolTexts({u"abc"}));
  SendValue(PoolValue(EFI_IFR_TYPE_STRING, {'a', 0, 'b'}));
  SendValue({.type = EFI_IFR_TYPE_STRING, .bufferLen = 4});
  EXPECT_EQ(engine.Count(DISPLAY_EVENT_REFRESH_FORM), 0u);
}

TEST_F(FormLoopTest, TimersFireOnceAndEqualOnesAreOne) {
  EnterForms(Form(1));
  const auto start = [&](uint32_t id, int32_t target, uint64_t milliseconds) {
    auto event = MakeEvent<TimerEvent>(DISPLAY_EVENT_TIMER, target);
    event.timerId = id;
    EXPECT_OK(Service().RegisterTimer(&Service(), &event.header, TimerMilliseconds(milliseconds)));
  };
  start(1, 1, 500);
  start(2, 1, 500);
  start(3, EveryEngine, 500);
  start(4, 1, 900);
  // In 100 ns units this is a multiple of 2^64 nanoseconds.
  auto endless = MakeEvent<TimerEvent>(DISPLAY_EVENT_TIMER, 1);
  endless.timerId = 5;
  EXPECT_OK(Service().RegisterTimer(&Service(), &endless.header, uint64_t{1} << 62));
  Wait(400ms);
  EXPECT_THAT(engine.timerIds, IsEmpty());
  Wait(200ms);
  EXPECT_THAT(engine.timerIds, ElementsAre(1));
  Wait(5s);
  EXPECT_THAT(engine.timerIds, ElementsAre(1, 4));
}

using enum WaypointStatus;

TEST(Waypoints, SeeInputAndIdleTime) {
  User user{{.waypoints = {.input = true, .idle = true, .idleEnd = true}}};
  std::string trace;
  const Handler<WaypointData> idle{BrowserIdleWaypoint,
                                   [&](auto&) { return trace += '(', NotHandled; }};
  const Handler<WaypointData> busy{BrowserIdleEndWaypoint,
                                   [&](auto&) { return trace += ')', NotHandled; }};
  const Handler<BrowserInputData> input{
      BrowserInputWaypoint, [](BrowserInputData& data) {
        const char16_t key = data.key.Key.UnicodeChar++;
        return key == u'a' ? SkipDefault : key == u'b' ? TakeData : NotHandled;
      }};
  user.EnterForms(Form(1));
  user.keyboard.Type(u"abx");
  user.Settle();
  EXPECT_EQ(user.engine.typed, u"cx");
  EXPECT_EQ(trace, "()(");
}

TEST(Waypoints, StandInForACallback) {
  const struct {
    WaypointStatus before;
    WaypointStatus after;
    size_t driverCalls;
    EFI_STATUS result;
    uint8_t value;
  } cases[] = {{NotHandled, NotHandled, 1, EFI_SUCCESS, 1},
               {SkipDefault, NotHandled, 0, EFI_UNSUPPORTED, 1},
               {TakeData, NotHandled, 1, EFI_SUCCESS, 2},
               {TakeDataAndResult, NotHandled, 0, EFI_ABORTED, 2},
               {NotHandled, TakeData, 1, EFI_ABORTED, 2}};
  for (const auto& expected : cases) {
    FormBed forms{{.waypoints = {.callbackBefore = true, .callbackAfter = true}}};
    forms.driver.onCall = [](const Call&, EFI_IFR_TYPE_VALUE&) { return EFI_SUCCESS; };
    const auto answerWith = [](WaypointStatus status) {
      return [status](CallbackData& data) {
        *static_cast<uint8_t*>(data.value) = 2;
        data.result = EFI_ABORTED;
        return status;
      };
    };
    const Handler<CallbackData> before{CallbackBeforeWaypoint, answerWith(expected.before)};
    const Handler<CallbackData> after{CallbackAfterWaypoint, answerWith(expected.after)};
    EFI_IFR_TYPE_VALUE value{.u8 = 1};
    EXPECT_STATUS(browser::CallConfigAccessCallback(forms.driver, {.value = MutableBytesOf(value)}),
                  expected.result);
    EXPECT_EQ(forms.driver.calls.size(), expected.driverCalls);
    EXPECT_EQ(value.u8, expected.value);
  }
}

TEST(Waypoints, StandInForConfigurationRouting) {
  FormBed forms{{.waypoints = {.extractConfigBefore = true,
                               .extractConfigAfter = true,
                               .routeConfigBefore = true,
                               .routeConfigAfter = true}}};
  const Handler<ExtractConfigData> answer{ExtractConfigBeforeWaypoint, [](auto& data) {
                                            data.results = Must(String::From(u"one")).Release();
                                            data.result = EFI_SUCCESS;
                                            return TakeDataAndResult;
                                          }};
  const Handler<ExtractConfigData> amend{ExtractConfigAfterWaypoint, [](auto& data) {
                                           String results = String::Adopt(data.results);
                                           EXPECT_OK(results.Append(u" more"));
                                           data.results = results.Release();
                                           return TakeData;
                                         }};
  const Handler<RouteConfigData> skip{RouteConfigBeforeWaypoint, [](auto&) { return SkipDefault; }};
  const Handler<RouteConfigData> forgive{RouteConfigAfterWaypoint, [](auto& data) {
                                           EXPECT_STATUS(data.result, EFI_UNSUPPORTED);
                                           data.result = EFI_SUCCESS;
                                           return TakeData;
                                         }};
  const LeakCheck leaks;
  EXPECT_EQ(Must(browser::CallExtractConfig({})), u"one more");
  EXPECT_OK(browser::CallRouteConfig({}));
  EXPECT_THAT(forms.hii.routing.extracted, IsEmpty());
  EXPECT_THAT(forms.hii.routing.routed, IsEmpty());
}

}  // namespace
}  // namespace qyx::test
