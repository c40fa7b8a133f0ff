// The browser's longer flows as a user at the keyboard sees them.
#include "tests/displayengine/setup/setup_test.h"

#include "board/defaults/setup_settings.h"
#include "include/browser_pcds.h"
#include "include/browser_waypoints.h"
#include "include/form_set_classes.h"
#include "include/setup_variable.h"
#include "library/waypoint/waypoint.h"
#include "platform/runtime/hii.h"
#include "tests/formbrowser/support/password_owner.h"
#include "tests/support/secret_watch.h"

namespace qyx::test {
namespace {

using namespace ifr;
namespace layout = forms::layout;
using Call = FormDriver::Call;

class Flows : public testing::Test, public SetupBed {
 protected:
  Flows() : SetupBed(SmallMachine()) { driver.block = {0, 0}; }

  Ifr Speed(FormDriver& owner, uint8_t flags = 0) {
    return OneOf({.prompt = owner.Id(u"Speed"), .id = 1, .store = 1, .flags = flags})
        .With(Option(owner.Id(u"Slow"), 0), Option(owner.Id(u"Fast"), 1));
  }

  // A driver of its own, with the form set TestGuid(2).
  FormDriver& AddDevice(uint8_t flags = 0) {
    FormDriver& device = AddDriver();
    device.block = {0};
    device.Publish(
        ifr::FormSet(TestGuid(2))
            .With(VarStore(1, TestGuid(2), "Device", 1), Form(1).With(Speed(device, flags))));
    return device;
  }

  void ChooseNext() { Press({Enter, SCAN_DOWN, Enter}); }
  bool DialogSays(StringView text) { return HasText(Dialog(), text); }
};

TEST_F(Flows, EditsStayWhenTheDriverRefusesThem) {
  Show(FormSet().With(Form(1).With(Speed(driver))));
  ChooseNext();
  driver.routeStatus = EFI_ACCESS_DENIED;
  Press({SCAN_F10});
  EXPECT_TRUE(DialogSays(u"Failed to Save"));
  Press({Enter});
  EXPECT_EQ(ValueOf(u"Speed"), u"Fast");
  EXPECT_EQ(driver.block[0], 0);

  driver.routeStatus = EFI_SUCCESS;
  Press({SCAN_F10});
  EXPECT_EQ(driver.block[0], 1);
}

TEST_F(Flows, SetupRoutesOnceAndOnlyAfterYes) {
  std::optional<SendFormAfterData> after;
  WaypointHook hook;
  ASSERT_OK(hook.Register(SendFormAfterWaypoint, WaypointPriority::Low, [&](WaypointData& data) {
    after = reinterpret_cast<SendFormAfterData&>(data);
  }));
  const auto stored = [this] {
    return bed.variables.Data(SetupVariable.name, SetupVariable.vendor);
  };
  const Blob before = stored();

  EnterSetup();
  Press({SCAN_DOWN, SCAN_RIGHT});
  GoToRow(u"Start-up Screen Resolution");
  Press({SCAN_F6, SCAN_F10});
  EXPECT_TRUE(DialogSays(u"Setup Confirmation"));
  Press({SCAN_RIGHT, Enter});
  ASSERT_EQ(Dialog(), nullptr);
  EXPECT_TRUE(hii.routing.routed.empty());
  Press({SCAN_F10, Enter});
  EXPECT_EQ(hii.routing.routed.size(), 1u);
  EXPECT_EQ(bed.runtime.resets.size(), 1u);

  Blob expected = before;
  expected[board::setting::NativeResolution.offset] ^= 1;
  EXPECT_EQ(stored(), expected);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->header.size, 40u);
  EXPECT_EQ(*after->formSetGuid, SetupUtilityClassGuid);
  EXPECT_EQ(after->formId, 0);
  EXPECT_EQ(after->resetRequired, 1u);
  EXPECT_EQ(after->result, EFI_SUCCESS);
}

TEST_F(Flows, SetupStaysWithItsEditsWhenTheyCannotBeStored) {
  bed.variables.FailWrites(std::u16string{SetupVariable.name});
  EnterSetup();
  Press({SCAN_DOWN, SCAN_RIGHT});
  GoToRow(u"Start-up Screen Resolution");
  const std::u16string old = ValueOf(u"Start-up Screen Resolution");
  Press({SCAN_F6});
  const std::u16string changed = ValueOf(u"Start-up Screen Resolution");
  ASSERT_NE(changed, old);
  Press({SCAN_F10, Enter});
  EXPECT_TRUE(DialogSays(u"Failed to Save"));
  Press({Enter});
  EXPECT_EQ(ValueOf(u"Start-up Screen Resolution"), changed);
  EXPECT_TRUE(bed.runtime.resets.empty());
  EXPECT_FALSE(firmware.outcome);
}

// The first control under this one whose label shows exactly the text.
canvas::Control* Labelled(canvas::Control& control, StringView text) {
  if (const auto* label = control.As<canvas::Label>(); label && label->Text() == text)
    return &control;
  for (canvas::Control* child : control.Children()) {
    if (canvas::Control* found = Labelled(*child, text))
      return found;
  }
  return nullptr;
}

TEST_F(Flows, TheMenuHasItsOwnOrderWhateverTheOrderOfThePages) {
  FormDriver& stray = AddDriver();
  stray.Publish(ifr::FormSet(TestGuid(7), stray.Id(u"Stray"), 0, {SetupUtilityClassGuid})
                    .With(Form(1).With(Text(stray.Id(u"Unlisted")))));
  Start([this] {
    auto handles = Must(ListHiiHandles(EFI_HII_PACKAGE_FORMS));
    std::ranges::reverse(handles);
    const auto* browser = bed.protocols.Find<EFI_FORM_BROWSER2_PROTOCOL>();
    return browser->SendForm(browser, handles.data(), handles.size(), &SetupUtilityClassGuid, 0,
                             nullptr, nullptr);
  });
  canvas::Control& menu = Find(u"QyxSetupMenuPanel");
  int32_t above = -1;
  const StringView titles[] = {u"Information", u"Configuration", u"Security", u"Boot", u"Exit"};
  for (const StringView& title : titles) {
    SCOPED_TRACE(&title - titles);
    const canvas::Control* entry = Labelled(menu, title);
    ASSERT_NE(entry, nullptr);
    EXPECT_GT(entry->ScreenRect().top, above);
    above = entry->ScreenRect().top;
  }
  EXPECT_FALSE(HasText(&menu, u"Stray"));
  EXPECT_FALSE(HasText(&menu, u"Advanced"));
}

TEST_F(Flows, TheCodeBringsTheHiddenPagesIntoTheMenu) {
  const auto countPages = [&] {
    EnterSetup();
    const auto& pages = browser::Browser().run.pages;
    const auto count = std::ranges::count_if(
        pages, [&](const auto& page) { return HasText(&Find(u"QyxSetupMenuPanel"), page.title); });
    Press({SCAN_ESC});
    EXPECT_TRUE(DialogSays(u"Exit Discarding Changes"));
    Press({Enter});
    return count;
  };
  browser::Browser().settings.hiddenPageCode = {1, 2, 3};
  bed.pcds.Set(HiddenPagesPcd, true);
  EXPECT_EQ(countPages(), 5);
  std::ranges::copy(Blob{1, 2, 3}, &bed.devices.extendedCmos.bytes[0x71]);
  EXPECT_EQ(countPages(), 8);
}

TEST_F(Flows, AbandonedEditsDoNotComeBack) {
  driver.Publish(FormSet().With(Form(1).With(Speed(driver))));
  Start([this] { return SendForm(driver); });
  ChooseNext();
  Press({SCAN_ESC});
  ASSERT_TRUE(DialogSays(u"Exit Discarding Changes"));
  Press({Enter});
  ASSERT_TRUE(firmware.outcome);
  Start([this] { return SendForm(driver); });
  EXPECT_EQ(ValueOf(u"Speed"), u"Slow");
}

TEST_F(Flows, AValueThatFitsNoOptionIsReportedOnceAndPutRight) {
  driver.block = {9, 0};
  Show(FormSet().With(
      Form(1).With(OneOf({.prompt = driver.Id(u"Mode"), .id = 1, .store = 1})
                       .With(SuppressIf(True()).With(Option(driver.Id(u"Hidden"), 1)),
                             Option(driver.Id(u"Shown"), 2)))));
  EXPECT_TRUE(DialogSays(u"Question value mismatch with Option value!"));
  EXPECT_TRUE(DialogSays(u"mismatch value is 9."));
  Press({Enter});
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(ValueOf(u"Mode"), u"Shown");
}

TEST_F(Flows, PasswordsAreSetChangedAndClearedAndLeaveNoTrace) {
  PasswordOwner owner{driver};
  const SecretWatch watch{{u"qzq"}};
  Start([this] { return SendForm(driver); });

  const struct {
    std::u16string current, next, confirmation;
    const char16_t* message;
    const char16_t* password;
  } steps[] = {{u"", u"qzq1", u"qzq1", u"Setup Success", u"qzq1"},
               {u"qzq1", u"qzq2", u"qzq3", u"Passwords are not the same", u"qzq1"},
               {u"qzq1", u"qzq", u"qzq", u"Please enter enough characters", u"qzq1"},
               {u"qzq1", u"qzq2", u"qzq2", u"Setup Success", u"qzq2"},
               {u"qzq1", u"", u"", u"Incorrect password", u"qzq2"},
               {u"qzq2", u"", u"", u"Setup Success", u""}};
  for (const auto& step : steps) {
    SCOPED_TRACE(&step - steps);
    const bool isRight = step.current == owner.password;
    Press({Enter});
    if (!step.current.empty())
      Type(step.current + u"\r\r");
    if (isRight)
      Type(step.next + u"\r" + step.confirmation + u"\r\r");
    ASSERT_TRUE(DialogSays(step.message));
    Press({Enter});
    EXPECT_EQ(owner.password, step.password);
  }
  Press({SCAN_ESC});
  EXPECT_EQ(firmware.outcome, EFI_SUCCESS);
  EXPECT_FALSE(hii.database.HoldsText(u"qzq"));
}

TEST_F(Flows, RefreshesReachTheScreenAndSpareAnOpenDialog) {
  driver.block = {0, 0, 0};
  Show(FormSet().With(Form(1).With(Speed(driver), Numeric(Ask(1, u"Fan")).With(Refresh(1)),
                                   Numeric(Ask(2, u"Docks")).With(RefreshId(TestGuid(5))))));
  driver.block = {0, 7, 2};
  Press({Enter, SCAN_DOWN});
  Wait(1100ms);
  Press({Enter});
  EXPECT_EQ(ValueOf(u"Speed"), u"Fast");
  EXPECT_EQ(ValueOf(u"Fan"), u"7");
  EXPECT_EQ(ValueOf(u"Docks"), u"0");

  bed.events.SignalGroup(TestGuid(5));
  Wait(100ms);
  EXPECT_EQ(ValueOf(u"Docks"), u"2");
}

TEST_F(Flows, AnImportedQuestionCallsItsSourceWhoseRequestIsCarriedOut) {
  FormDriver& source = AddDevice(EFI_IFR_FLAG_CALLBACK);
  source.onCall = [](const Call&, EFI_IFR_TYPE_VALUE&) { return EFI_SUCCESS; };
  source.actionRequest = EFI_BROWSER_ACTION_REQUEST_FORM_APPLY;
  Show(FormSet().With(Form(1).With(Import(TestGuid(2), 1, 1, 50))));
  source.calls.clear();
  ChooseNext();
  EXPECT_THAT(source.calls, ElementsAre(Call{EFI_BROWSER_ACTION_CHANGING, 1},
                                        Call{EFI_BROWSER_ACTION_CHANGED, 1}));
  EXPECT_EQ(ValueOf(u"Speed"), u"Fast");
  EXPECT_THAT(source.block, ElementsAre(1));
}

TEST_F(Flows, ANestedBrowseGivesTheScreenBackAsItWas) {
  FormDriver& device = AddDevice();
  driver.onCall = [&](const Call& call, EFI_IFR_TYPE_VALUE&) {
    return call.action == EFI_BROWSER_ACTION_CHANGED ? SendForm(device) : EFI_UNSUPPORTED;
  };
  Show(FormSet().With(Form(1).With(
      Speed(driver),
      Action({.prompt = driver.Id(u"Device"), .id = 9, .flags = EFI_IFR_FLAG_CALLBACK}))));
  ChooseNext();
  Press({SCAN_DOWN});
  const Picture outer = Screenshot(display);

  Press({Enter});
  EXPECT_EQ(ValueOf(u"Speed"), u"Slow");
  ChooseNext();
  Press({SCAN_F10, SCAN_ESC});
  EXPECT_THAT(device.block, ElementsAre(1));
  EXPECT_EQ(driver.block[0], 0);

  ASSERT_FALSE(firmware.outcome);
  EXPECT_TRUE(Screenshot(display) == outer);
  Press({SCAN_F10});
  EXPECT_EQ(driver.block[0], 1);
}

// Hot keys for question 1; question 2 comes last and question 3 is left out.
layout::Section OrderAndHotKeys() {
  using enum HotKeyAction;
  using layout::Property;
  const auto key = [](char16_t name, HotKeyAction action) {
    return layout::HotKey({.id = name,
                           .action = action,
                           .targetFormSet = TestGuid(1),
                           .targetForm = 1,
                           .targetQuestion = 1})
        .With(Property("key-string", layout::Text({&name, 1})),
              Property("action-target-questionvalue",
                       layout::Number(5).As(LayoutPropertyKind::HiiValue)));
  };
  return layout::Vfr(9).With(
      layout::FormSet(TestGuid(1))
          .With(key(u's', SetQuestionValue), key(u'u', Discard), key(u'd', LoadDefault),
                key(u'w', Submit), key(u'c', Callback),
                layout::Form(1).With(
                    layout::Question(2).With(Property("display-order", layout::Number(1))),
                    layout::Question(3).With(Property("enable", layout::Boolean(false))))));
}

TEST(LayoutFlows, RowsAreOrderedAndHotKeysReachTheirTarget) {
  SetupBed setup{SmallMachine(OrderAndHotKeys)};
  setup.driver.block = {1, 0, 0};
  setup.Show(setup.FormSet().With(Form(1).With(
      Numeric(setup.Ask(0, u"Fan")).With(Default(9)), Numeric(setup.Ask(1, u"Last")),
      Numeric(setup.Ask(2, u"Off")), Numeric({.prompt = setup.driver.Id(u"Middle"), .id = 9}))));
  EXPECT_GT(setup.Row(u"Last").ScreenRect().top, setup.Row(u"Middle").ScreenRect().top);
  EXPECT_FALSE(HasText(&setup.Find(u"QyxSetupPagePanel"), u"Off"));

  for (const auto& [name, shown] : {std::pair{u's', u"5"}, {u'u', u"1"}, {u'd', u"9"}}) {
    setup.Press({name});
    EXPECT_EQ(setup.ValueOf(u"Fan"), shown);
  }
  setup.Type(u"wc");
  EXPECT_THAT(setup.driver.block, ElementsAre(9, 0, 0));
  EXPECT_THAT(setup.driver.calls, testing::Contains(Call{HotKeyCallbackAction, 1}));
}

TEST_F(Flows, AHundredVisitsDoNotGrowThePool) {
  driver.Publish(FormSet().With(Form(1).With(Speed(driver))));
  const auto visit = [&] {
    Start([this] { return SendForm(driver); });
    Press({Enter, SCAN_ESC, SCAN_ESC});
    return std::pair{bed.memory.LiveBytes(), bed.events.OpenEvents()};
  };
  const auto afterFirst = visit();
  for (int count = 0; count < 100; ++count)
    ASSERT_EQ(visit(), afterFirst) << count;
}

TEST_F(Flows, AHundredSavesInSetupDoNotGrowThePool) {
  const auto footprint = [&] {
    size_t strings = 0;
    for (const auto& list : hii.database.Lists()) {
      for (const auto& language : list.languages)
        strings += language.lastId;
    }
    return std::tuple{bed.memory.LiveBytes(), bed.events.OpenEvents(), strings,
                      hii.database.NotifyCount()};
  };
  const auto visit = [&] {
    EnterSetup();
    Press({SCAN_DOWN, SCAN_RIGHT, SCAN_DOWN, SCAN_F6, SCAN_F10, Enter});
    EXPECT_TRUE(firmware.outcome);
  };
  visit();
  const auto afterFirst = footprint();
  for (int count = 0; count < 100; ++count) {
    visit();
    ASSERT_EQ(footprint(), afterFirst) << count;
  }
  EXPECT_EQ(bed.runtime.resets.size(), 101u);
}

}  // namespace
}  // namespace qyx::test
