// Entering setup, its pages, saving and leaving, and browses inside browses.
#include <array>
#include <cstdio>
#include <map>
#include <string>

#include "formbrowser/browsing/browser_context.h"
#include "formbrowser/values/registry.h"
#include "include/browser_pcds.h"
#include "include/browser_waypoints.h"
#include "include/setup_variable.h"
#include "library/waypoint/waypoint.h"
#include "platform/runtime/hii.h"
#include "platform/uefi/status_code.h"
#include "tests/formbrowser/browsing/user.h"

namespace qyx::test {
namespace {

using namespace ifr;

// The order is the menu's: a page's digit in these tests is its index here and its title. Pages 2,
// 3 and 5 are the hidden ones, so a menu without them reads 0, 1, 4, 6, 7.
constexpr EFI_GUID PageGuids[] = {
    "1d09183d-66a4-489d-9fca-ca8e6feff971"_guid, "f500784d-75b5-41fa-b7d5-d4137daeedb8"_guid,
    "c1e0b01a-607e-4b75-b8bb-0631ecfaacf2"_guid, "c6d4769e-7f48-4d2a-98e9-87adccf35ccc"_guid,
    "5204f764-df25-48a2-b337-9ec122b85e0d"_guid, "a6712873-925f-46c6-90b4-a40f86a0917b"_guid,
    "2d068309-12ac-45ab-9600-9187513ccdd8"_guid, "b6936426-fb04-4a7b-aa51-fd49397cdc01"_guid};

// Question n edits byte n - 1 of the block, so the page starts with Mode at Quiet (0), question 2
// at 7 and question 3 at 9. Question 2 alone has the callback flag, so changing it is what reaches
// a test's onCall. Pages made here name the same variable, GUID and name alike, and so share one
// storage in a browse.
EFI_HII_HANDLE PublishPage(FormDriver& owner, const EFI_GUID& guid, const std::u16string& title) {
  owner.block = {0, 7, 9};
  owner.Publish(
      FormSet(guid, owner.Id(title), 0,
              {SetupUtilityClassGuid, EFI_HII_PLATFORM_SETUP_FORMSET_GUID})
          .With(VarStore(1, SetupVariableGuid, "SystemConfig", 3),
                Form(1).With(OneOf(Byte(1, owner.Id(u"Mode")))
                                 .With(Option(owner.Id(u"Quiet"), 0), Option(owner.Id(u"Fast"), 1)),
                             Numeric(Byte(2, 0, EFI_IFR_FLAG_CALLBACK)), Numeric(Byte(3)))));
  return owner.hiiHandle;
}

template <typename T>
constexpr bool IsVector = false;
// The specialization matches an unqualified Vector, which is why Inside strips const from the
// pointee before it asks.
template <typename T>
constexpr bool IsVector<Vector<T>> = true;

// What a field shows of itself: a vector, which the compiler cannot look into, shows where its
// items are and how many, and an owner its pointer.
template <typename Field>
auto Inside(Field field, std::string& tail) {
  if constexpr (std::is_pointer_v<Field>) {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<Field>>;
    if constexpr (IsVector<Pointee>) {
      // The count goes into the tail because the format given for this field has room for one
      // value, the pointer.
      tail += " of " + std::to_string(field->size());
      // The address of the items tells a vector that was rebuilt with equal contents from one that
      // was left alone.
      return static_cast<const void*>(field->data());
    } else if constexpr (requires { field->get(); }) {
      return static_cast<const void*>(field->get());
    } else {
      return field;
    }
  } else {
    return field;
  }
}

// Each field of the run, those of its records and the insides of its vectors too, so that a
// comparison also covers a field that is added later.
std::string EveryField(const browser::RunState& run) {
  std::string text;
  auto print = [&text](const char* format, auto... fields) {
    std::string tail;
    std::array<char, 256> line{};
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#pragma clang diagnostic ignored "-Wformat-security"
    // The arguments are evaluated before snprintf runs, so the tail is complete once the line is
    // formatted. Pieces such as braces come without fields and leave it empty.
    std::snprintf(line.data(), line.size(), format, Inside(fields, tail)...);
#pragma clang diagnostic pop
    std::string_view shown{line.data()};
    const bool ended = shown.ends_with('\n');
    // The tail has to go before the line break: a line ending in "0x10\n" with the tail " of 3"
    // becomes "0x10 of 3\n". Text that does not end its line gets no break, since ended then
    // counts as 0.
    text.append(shown.substr(0, shown.size() - ended)).append(tail).append(ended, '\n');
  };
  __builtin_dump_struct(&run, print);
  return text;
}

// In an order that is not the menu's, and with one that the menu does not know.
std::vector<EFI_HII_HANDLE> PublishAllPages(User& user) {
  // The unlisted page takes the user's own driver, and the eight others get a driver each, which
  // makes nine handles.
  std::vector<EFI_HII_HANDLE> handles{PublishPage(user.driver, TestGuid(1), u"unlisted")};
  // Each digit from 0 to 7 occurs once. The first, '5', publishes PageGuids[5] under the title
  // "5".
  for (const char16_t row : std::u16string_view{u"53702614"})
    handles.push_back(PublishPage(user.AddDriver(), PageGuids[row - u'0'], {row}));
  return handles;
}

// Inheriting from User lets the tests call its actions by their bare names. Each test starts with
// the page "Main" published and the block at 0, 7, 9.
class SetupTest : public testing::Test, protected User {
 protected:
  SetupTest() { PublishPage(driver, PageGuids[0], u"Main"); }

  // Leaves question 1 edited to 1 while the driver's byte is still 0. Open has to come first,
  // since Choose looks the option up in the dialog that it opens.
  void EnterAndChooseFast() {
    Enter(driver);
    Open(1);
    Choose(u"Fast");
  }
};

TEST_F(SetupTest, SavesOnlyWhenConfirmedAndAsksForAReset) {
  SendFormAfterData after{};
  WaypointHook hook;
  ASSERT_OK(hook.Register(SendFormAfterWaypoint, WaypointPriority::Low, [&](WaypointData& data) {
    // Copies the record out, so that the checks can read it after the hook has returned.
    after = reinterpret_cast<SendFormAfterData&>(data);
  }));
  EnterAndChooseFast();

  Send(DISPLAY_EVENT_SAVE_EXIT);
  EXPECT_EQ(Dialog().title, u"Setup Confirmation");
  EXPECT_THAT(Dialog().body, ElementsAre(u"Save confirmation changes and exit now?"));
  Press(u"No");
  // Refusing the question neither saves nor leaves: nothing was routed, and the edit is still on
  // display for the second attempt.
  EXPECT_THAT(hii.routing.routed, IsEmpty());
  EXPECT_EQ(Value(1), 1u);

  Send(DISPLAY_EVENT_SAVE_EXIT);
  Press(u"Yes");
  EXPECT_EQ(outcome, EFI_SUCCESS);
  EXPECT_EQ(hii.routing.routed.size(), 1u);
  EXPECT_THAT(driver.block, ElementsAre(1, 7, 9));
  EXPECT_EQ(actionRequest, EFI_BROWSER_ACTION_REQUEST_RESET);
  // A literal instead of sizeof, so a change to the size of the record shows up here.
  EXPECT_EQ(after.header.size, 40u);
  EXPECT_EQ(after.resetRequired, 1u);
  EXPECT_EQ(after.result, EFI_SUCCESS);
  // A caller asks once SendForm has returned.
  EXPECT_TRUE(browser::Browser().extension2.NeedsReset());
}

TEST_F(SetupTest, StaysWithItsEditsWhenTheDriverRefusesThem) {
  EnterAndChooseFast();
  // From here on the driver turns down what is routed to it, so the confirmed save fails and the
  // browse has to go on.
  driver.routeStatus = EFI_ACCESS_DENIED;
  Send(DISPLAY_EVENT_SAVE_EXIT);
  Press(u"Yes");
  EXPECT_THAT(Dismiss(), ElementsAre(u"Failed to Save"));
  // No outcome means that SendForm has not returned, so the user can still correct or discard the
  // edits.
  ASSERT_FALSE(outcome);
  EXPECT_EQ(Value(1), 1u);

  Send(DISPLAY_EVENT_DISCARD_EXIT);
  EXPECT_THAT(Dialog().body, ElementsAre(u"Exit Discarding Changes"));
  Press(u"No");
  Send(DISPLAY_EVENT_DISCARD_EXIT);
  Press(u"Yes");
  EXPECT_EQ(outcome, EFI_SUCCESS);
  EXPECT_EQ(actionRequest, EFI_BROWSER_ACTION_REQUEST_NONE);
  EXPECT_THAT(driver.block, ElementsAre(0, 7, 9));
}

// Leaving by the exit event saves nothing. The driver's third byte then changes between the
// browses, so the second one must read both values afresh: 0 and 42, where a storage kept from the
// first would show 1 and 9.
TEST_F(SetupTest, AbandonedEditsDoNotComeBack) {
  EnterAndChooseFast();
  Send(DISPLAY_EVENT_EXIT);
  driver.block[2] = 42;
  Enter(driver);
  EXPECT_EQ(Value(1), 0u);
  EXPECT_EQ(Value(3), 42u);
}

// Both events open a dialog, but a Yes to it has no effect here: the edit is neither stored nor
// undone.
TEST_F(SetupTest, SaveAndDiscardEventsOnlyAsk) {
  EnterAndChooseFast();
  for (const DisplayEventType type : {DISPLAY_EVENT_SAVE, DISPLAY_EVENT_DISCARD}) {
    Send(type);
    Press(u"Yes");
  }
  EXPECT_EQ(Value(1), 1u);
  EXPECT_THAT(hii.routing.routed, IsEmpty());
}

// Asks for the question, or not, and for a save that resets.
struct SaveExitProvider : SaveExitProviderProtocol {
  // The protocol holds a plain function pointer, so the lambda can capture nothing and gets at the
  // flag by casting self back to this type. That holds as long as the protocol is installed by a
  // reference to the base of a SaveExitProvider.
  explicit SaveExitProvider(bool wantsQuestion)
      : SaveExitProviderProtocol{[](SaveExitProviderProtocol* self, uint32_t* action,
                                    BOOLEAN* confirm) EFIAPI {
          *action = BrowserAction::Submit | BrowserAction::Reset;
          *confirm = static_cast<SaveExitProvider*>(self)->wantsQuestion;
          return EFI_SUCCESS;
        }},
        wantsQuestion(wantsQuestion) {}

  bool wantsQuestion;
};

// One provider that wants the question is enough, whether it comes first or last, which is why the
// mixed pair is tried in both orders.
TEST(SaveExitProviders, LeaveTheQuestionOutOnlyWhenNoneOfThemWantsIt) {
  const struct {
    std::vector<bool> wants;
    bool asked;
  } cases[] = {
      {{false}, false}, {{false, false}, false}, {{false, true}, true}, {{true, false}, true}};
  for (const auto& expected : cases) {
    SCOPED_TRACE(testing::PrintToString(expected.wants));
    User user;
    // A list, because the installed protocols are referred to by address and a vector would move
    // its items as it grows.
    std::list<SaveExitProvider> providers;
    for (const bool wants : expected.wants)
      user.bed.protocols.Install(
          static_cast<SaveExitProviderProtocol&>(providers.emplace_back(wants)));
    user.Enter({PublishPage(user.driver, PageGuids[0], u"Main")});
    user.Open(1);
    user.Choose(u"Fast");
    user.Send(DISPLAY_EVENT_SAVE_EXIT);
    // When nobody wants the question, the send above has already saved and ended the browse, and a
    // Press would end the test for lack of a dialog.
    ASSERT_EQ(user.engine.dialog.has_value(), expected.asked);
    if (expected.asked)
      user.Press(u"Yes");
    EXPECT_EQ(user.outcome, EFI_SUCCESS);
    EXPECT_EQ(user.driver.block[0], 1);
  }
}

TEST_F(SetupTest, TheSaveReminderAsksOnlyAboutChanges) {
  std::vector<SaveReminderResult> answers;
  driver.onCall = [&](const FormDriver::Call& call, EFI_IFR_TYPE_VALUE&) {
    // The reminder is called inside the driver's callback, so its dialog holds up that callback.
    // Change returns with the dialog open, and the Press after it supplies the answer.
    if (call.action == EFI_BROWSER_ACTION_CHANGED)
      answers.push_back(browser::Browser().extensionV1.SaveReminder());
    return EFI_UNSUPPORTED;
  };
  Enter(driver);
  // The block already holds 7 for this question, so there is no change to ask about and no dialog
  // to answer.
  Change(2, 7);
  Change(2, 8);
  // No gives Cancelled and keeps the 8; the Yes further down gives Discarded. Neither routes
  // anything to the driver.
  Press(u"No");
  EXPECT_EQ(Value(2), 8u);
  Change(2, 9);
  Press(u"Yes");
  using enum SaveReminderResult;
  EXPECT_THAT(answers, ElementsAre(NoChanges, Cancelled, Discarded));
  EXPECT_THAT(hii.routing.routed, IsEmpty());
}

// The three refusals are an empty handle list, a form set GUID that the handle does not have, and
// a form id that the form set does not have. SendForm is called directly, without the browser's
// own thread, since it returns before any user is needed.
TEST_F(SetupTest, RefusesToStartWithoutHandlesOrAFormSet) {
  EXPECT_STATUS(SendForm({}), EFI_INVALID_PARAMETER);
  const EFI_GUID unknown = TestGuid(9);
  EXPECT_STATUS(SendForm({driver.hiiHandle}, &unknown), EFI_NOT_FOUND);
  EXPECT_STATUS(SendForm({driver.hiiHandle}, &PageGuids[0], 77), EFI_NOT_FOUND);
  // Both console devices are still in place, so a refused start has not taken them away.
  EXPECT_EQ(platformConsoles.devices.size(), 2u);
}

// Tried beside a form set that does have a form, where the selected form set must be the only one
// listed, and then alone, where the call succeeds at once with nothing to show.
TEST_F(SetupTest, AFormSetWithoutFormsLeavesNothingListed) {
  FormDriver& empty = AddDriver();
  empty.Publish(FormSetOf(empty, TestGuid(2)));
  Enter({driver.hiiHandle, empty.hiiHandle});
  EXPECT_THAT(browser::Browser().run.activeFormSets,
              ElementsAre(browser::Browser().run.currentSelection->formSet));
  Send(DISPLAY_EVENT_EXIT);

  EXPECT_OK(SendForm({empty.hiiHandle}));
  EXPECT_THAT(browser::Browser().run.activeFormSets, IsEmpty());
}

TEST_F(SetupTest, ANestedBrowseLeavesTheOuterOneIntact) {
  FormDriver& device = AddDriver();
  // The size of the block has to be right before FormSetOf, which makes the storage as large as
  // the block is then.
  device.block = {5};
  device.Publish(FormSetOf(device, TestGuid(2)).With(Form(4).With(Numeric(Byte(1)))));
  EFI_HII_HANDLE second = PublishPage(AddDriver(), PageGuids[1], u"Second");
  // The second inner browse shows the outer one's own form set, and so shares its storage.
  EFI_HII_HANDLE inner = device.hiiHandle;
  driver.onCall = [&](const FormDriver::Call& call, EFI_IFR_TYPE_VALUE&) {
    if (call.action != EFI_BROWSER_ACTION_CHANGED)
      return EFI_UNSUPPORTED;
    browser::RunState& run = browser::Browser().run;
    // Taken before the inner browse starts, to be compared as text with the same run once that
    // browse has ended.
    const std::string outer = EveryField(run);
    const bool redisplayWanted = run.redisplayWanted;
    // Does not return until the user has left the inner browse, so the events that the test sends
    // meanwhile go to the inner one while the outer callback waits.
    const EFI_STATUS status = SendForm({inner});
    // The outer run comes back as it was set aside, down to a field that nobody has listed, but
    // for the redisplay that the inner run asks for, since the engines still show its records.
    EXPECT_TRUE(run.redisplayWanted);
    // Put back for the comparison alone, so that the one field allowed to differ does not make it
    // fail; afterwards it is set again for the outer browse to act on.
    run.redisplayWanted = redisplayWanted;
    EXPECT_EQ(EveryField(run), outer);
    run.redisplayWanted = true;
    return status;
  };
  Enter({driver.hiiHandle, second});
  // Question 1 has no callback flag, so this is a plain edit. It stays unsaved through both inner
  // browses and must still be there for the last save.
  Change(1, 1);

  Change(2, 8);
  EXPECT_EQ(Page().formSetGuid, TestGuid(2));
  // The inner run has a page history of its own and does not lead back into the outer one.
  EXPECT_EQ(Page().previous, nullptr);
  Change(1, 6);
  Send(DISPLAY_EVENT_SAVE_EXIT);
  EXPECT_THAT(device.block, ElementsAre(6));
  // The inner save wrote its own driver's byte, 5 to 6, and left the outer edit of question 1
  // unsaved.
  EXPECT_THAT(driver.block, ElementsAre(0, 7, 9));
  Send(DISPLAY_EVENT_DISCARD_EXIT);
  EXPECT_THAT(MenuTitles(), ElementsAre(u"Main", u"Second"));

  // The callback reads this variable when it runs, so the next change of question 2 opens "Main"
  // inside itself.
  inner = driver.hiiHandle;
  Change(2, 9);
  // The inner run was given one handle and lists one page, although the outer run has two.
  EXPECT_THAT(MenuTitles(), ElementsAre(u"Main"));
  Send(DISPLAY_EVENT_EXIT);

  ASSERT_FALSE(outcome);
  EXPECT_THAT(engine.consoles, ElementsAre(screen.handle));
  // Going to the other page and back shows that the restored pages still work, not merely that
  // they look the same.
  SelectPage(MakePageId(1, 0));
  SelectPage(MakePageId(0, 0));
  Send(DISPLAY_EVENT_SAVE_EXIT);
  Press(u"Yes");
  // The 1 was entered before either inner browse and the 9 set off the second, so edits from both
  // sides of a nesting reach the driver.
  EXPECT_THAT(driver.block, ElementsAre(1, 9, 9));
}

TEST(SetupPages, ShowInTheMenusOrderAndKeepEditsAcrossSwitches) {
  User user;
  user.Enter(PublishAllPages(user));
  EXPECT_THAT(user.MenuTitles(), ElementsAre(u"0", u"1", u"4", u"6", u"7"));
  EXPECT_EQ(user.Page().formSetGuid, PageGuids[0]);
  const uint32_t first = user.Page().pageId;

  user.Change(3, 33);
  // The third page in the menu is the one titled 4, as pages 2 and 3 are hidden.
  user.SelectPage(browser::Browser().run.pages[2].pageId);
  EXPECT_EQ(user.Page().formSetGuid, PageGuids[4]);
  // This page belongs to another driver, yet it shows the 33 entered on the first one, since both
  // use the same storage.
  EXPECT_EQ(user.Value(3), 33u);
  user.SelectPage(first);
  EXPECT_EQ(user.Value(3), 33u);

  user.Send(DISPLAY_EVENT_SAVE_EXIT);
  user.Press(u"Yes");
  // Five pages share the edited storage, but it is routed once and not once per page.
  EXPECT_EQ(user.hii.routing.routed.size(), 1u);
  EXPECT_EQ(browser::Browser().scope, BrowserScope::FormSet);
}

// A forms package that goes while browses are nested may be one that an outer browse shows, so
// each of the runs set aside hears of it, not only the innermost.
TEST(NestedBrowses, EachRunHearsOfARemovedFormsPackage) {
  User user;
  // There is one run object, and a context changes what is in it. The reference therefore shows
  // whichever run is current.
  browser::RunState& run = browser::Browser().run;
  const browser::BrowserContext outer;
  {
    const browser::BrowserContext middle;
    const browser::BrowserContext inner;
    browser::BrowserContext::OnFormsPackageRemoved(user.driver.hiiHandle);
    EXPECT_TRUE(run.formSetChanged);
  }
  // The block has destroyed inner and then middle, so this is the run that middle had set aside,
  // and it was told as well.
  EXPECT_TRUE(run.formSetChanged);
}

// An action at system scope keeps loaded only the form sets that some run's selection names. After
// a goto the form left is closed while the selection already names the form set to come.
TEST(NestedBrowses, TheHandlesInUseAreThoseThatTheSelectionsName) {
  User user;
  FormDriver& target = user.AddDriver();
  FormDriver& inner = user.AddDriver();
  // The blocks are filled first because FormSetOf takes the size of the storage from them.
  for (FormDriver* owner : {&target, &inner})
    owner->block = {0};
  target.Publish(FormSetOf(target, TestGuid(2)).With(Form(7).With(Numeric(Byte(1, 0, CallsBack)))));
  inner.Publish(FormSetOf(inner, TestGuid(3)).With(Form(1).With(Numeric(Byte(1)))));

  std::map<std::string, std::array<bool, 3>> seen;
  const auto note = [&](const char* moment) {
    // try_emplace keeps the first note of a moment, so forms opened or closed again on the way out
    // do not overwrite it.
    seen.try_emplace(moment, std::array{browser::IsHiiHandleInUse(user.driver.hiiHandle),
                                        browser::IsHiiHandleInUse(target.hiiHandle),
                                        browser::IsHiiHandleInUse(inner.hiiHandle)});
  };
  user.driver.onCall = [&](const FormDriver::Call& call, EFI_IFR_TYPE_VALUE&) {
    if (call.action == FormClose)
      note("closing the form left by the goto");
    return EFI_UNSUPPORTED;
  };
  target.onCall = [&](const FormDriver::Call& call, EFI_IFR_TYPE_VALUE&) {
    if (call.action == FormOpen)
      note("opening the goto's target");
    // Changing the target's question starts the nested browse from within its callback, so three
    // form sets have been visited by then, and two of them are named by a selection.
    return call.action == Changed ? user.SendForm({inner.hiiHandle}) : EFI_UNSUPPORTED;
  };
  inner.onCall = [&](const FormDriver::Call& call, EFI_IFR_TYPE_VALUE&) {
    if (call.action == FormOpen)
      note("opening a nested browse");
    return EFI_UNSUPPORTED;
  };
  user.EnterForm(Goto({.id = 9}, 7, 0, TestGuid(2)));
  user.Open(9);
  user.Change(1, 5);
  EXPECT_EQ(user.Page().formSetGuid, TestGuid(3));
  // Leaves the browses from the inside out, however many events that takes, until the outermost
  // call has returned.
  while (!user.outcome)
    user.Send(user.engine.dialog ? DISPLAY_EVENT_DISCARD_EXIT : DISPLAY_EVENT_EXIT);

  // In use: the first form set's handle, the goto target's, the nested browse's.
  const struct {
    const char* moment;
    std::array<bool, 3> inUse;
  } cases[] = {{"closing the form left by the goto", {false, true, false}},
               {"opening the goto's target", {false, true, false}},
               {"opening a nested browse", {false, true, true}}};
  // A moment that never came reads as three times false here. Every row expects the target to be
  // in use, so such a gap fails too.
  for (const auto& [moment, inUse] : cases)
    EXPECT_EQ(seen[moment], inUse) << moment;
}

TEST(SetupPages, APageWhoseFormsHaveGoneIsNotEntered) {
  User user;
  FormDriver& second = user.AddDriver();
  user.Enter({PublishPage(user.driver, PageGuids[0], u"Main"),
              PublishPage(second, PageGuids[1], u"Second")});
  user.Change(3, 33);
  // The exchange clears the driver's handle, so that it no longer names the package list being
  // removed.
  ASSERT_OK(RemoveHiiPackages(std::exchange(second.hiiHandle, nullptr)));
  const size_t refreshes = user.engine.Count(DISPLAY_EVENT_REFRESH_FORM);
  user.SelectPage(MakePageId(1, 0));
  ASSERT_FALSE(user.outcome);
  EXPECT_EQ(user.Page().formSetGuid, PageGuids[0]);
  // The engine is told to draw the form again even though the page stays the same, and the edit
  // made on it is saved below.
  EXPECT_GT(user.engine.Count(DISPLAY_EVENT_REFRESH_FORM), refreshes);

  user.Send(DISPLAY_EVENT_SAVE_EXIT);
  user.Press(u"Yes");
  EXPECT_EQ(user.outcome, EFI_SUCCESS);
  EXPECT_THAT(user.driver.block, ElementsAre(0, 7, 33));
}

// All eight pages show when the PCD is on and the code in CMOS equals the setting; otherwise five
// do. The third case differs in the last byte alone, 4 for 3. In the last one there is no setting,
// and zeros in CMOS must not count as a match for that.
TEST(SetupPages, HiddenOnesNeedTheSettingThePcdAndTheCode) {
  using Code = std::array<uint8_t, 3>;
  const struct {
    std::optional<Code> setting;
    bool pcd;
    Code cmos;
    size_t pages;
  } cases[] = {{Code{1, 2, 3}, true, {1, 2, 3}, 8},
               {Code{1, 2, 3}, false, {1, 2, 3}, 5},
               {Code{1, 2, 3}, true, {1, 2, 4}, 5},
               {std::nullopt, true, {0, 0, 0}, 5}};
  for (const auto& [setting, pcd, cmos, pages] : cases) {
    User user{{.hiddenPageCode = setting}};
    user.bed.pcds.Set(HiddenPagesPcd, pcd);
    // The three bytes go to offsets 0x71 to 0x73, and have to be there before Enter, as does the
    // PCD.
    std::ranges::copy(cmos, &user.bed.devices.extendedCmos.bytes[0x71]);
    user.Enter(PublishAllPages(user));
    EXPECT_EQ(user.MenuTitles().size(), pages);
    EXPECT_TRUE(std::ranges::is_sorted(user.MenuTitles()));
  }
}

TEST(SetupPages, LoadingDefaultsAndDiscardingAskFirstAndAreReported) {
  User user{{.rtcChangeStatusCode = true}};
  // Static, because the listener is a plain function pointer and its lambda cannot capture a
  // local.
  static std::vector<EFI_STATUS_CODE_VALUE> codes;
  EFI_STATUS_CODE_PROTOCOL listener{[](EFI_STATUS_CODE_TYPE, EFI_STATUS_CODE_VALUE code, uint32_t,
                                       const EFI_GUID*, const EFI_STATUS_CODE_DATA*)
                                        EFIAPI { return codes.push_back(code), EFI_SUCCESS; }};
  // The vector outlives the test, so codes from an earlier repetition would otherwise be counted.
  codes.clear();
  user.bed.protocols.Install(listener);
  user.driver.block = {1};
  user.driver.Publish(FormSetOf(user.driver, PageGuids[0], SetupUtilityClassGuid)
                          .With(Form(1).With(Numeric(Byte(1)).With(
                              Default(5, EFI_HII_DEFAULT_CLASS_MANUFACTURING)))));
  user.Enter(user.driver);

  user.Send(DISPLAY_EVENT_LOAD_DEFAULT);
  EXPECT_THAT(user.Dialog().body, ElementsAre(u"Load Optimal Defaults"));
  user.Press(u"No");
  EXPECT_EQ(user.Value(1), 1u);
  user.Send(DISPLAY_EVENT_LOAD_DEFAULT);
  user.Press(u"Yes");
  EXPECT_EQ(user.Value(1), 5u);
  user.Send(DISPLAY_EVENT_DISCARD_EXIT);
  user.Press(u"Yes");
  // Three dialogs were answered but two codes are expected: the load that was refused reports
  // nothing.
  EXPECT_THAT(codes, ElementsAre(0x03061001, 0x03061001));
}

// Two pages, of which the first has a string, an import and a hot key.
std::vector<EFI_HII_HANDLE> PublishRichSetup(User& user) {
  FormDriver& main = user.driver;
  // The string starts at offset 2 and takes up to four characters of two bytes, so it ends exactly
  // at byte 10.
  main.block.resize(10);
  main.Publish(FormSetOf(main, PageGuids[0], SetupUtilityClassGuid)
                   .With(Form(1).With(Numeric(Byte(1)), StringField(Byte(3), 0, 4),
                                      Import(PageGuids[1], 1, 1, 20), Time({.id = 9}, 0x10))));
  namespace layout = forms::layout;
  user.PublishLayout(layout::Vfr().With(layout::FormSet(SetupUtilityClassGuid)
                                            .With(layout::HotKey({.id = 1}).With(layout::Property(
                                                "key-string", layout::Text(u"k"))))));
  return {main.hiiHandle, PublishPage(user.AddDriver(), PageGuids[1], u"Second")};
}

TEST(SetupMemory, AHundredVisitsDoNotGrowThePool) {
  User user;
  const auto handles = PublishRichSetup(user);
  // Besides memory and events this counts string ids and notifications, which could pile up in the
  // HII database without showing as live bytes of the pool. The last id of a list grows even when
  // the texts added to it are blanked.
  const auto footprint = [&] {
    size_t strings = 0;
    for (const auto& list : user.hii.database.Lists())
      strings += list.languages.front().lastId;
    return std::tuple{user.bed.memory.LiveBytes(), user.bed.events.OpenEvents(), strings,
                      user.hii.database.NotifyCount()};
  };
  const auto visit = [&] {
    user.Enter(handles);
    user.Open(3);
    user.Type({u"abc"});
    user.SelectPage(MakePageId(1, 0));
    user.Send(DISPLAY_EVENT_SAVE_EXIT);
    user.Press(u"Yes");
  };
  // The first visit may set up things that last, so the measure is taken after it and not before.
  visit();
  const auto afterFirst = footprint();
  for (int count = 0; count < 100; ++count)
    visit();
  EXPECT_EQ(footprint(), afterFirst);
}

TEST(SetupMemory, GivesBackTheConsolesWhicheverAllocationFails) {
  User user;
  const auto handles = PublishRichSetup(user);
  // Replaces the handler that pauses for the test, so SendForm runs on the test's own thread and
  // every poll closes a dialog or leaves.
  user.pointer.onPoll = [&] {
    const auto type = user.engine.dialog ? DISPLAY_EVENT_CLOSE_DIALOG : DISPLAY_EVENT_EXIT;
    const DisplayEvent event = MakeEvent(type);
    (void)user.Service().SendEvent(&user.Service(), &event);
  };
  ASSERT_OK(user.SendForm(handles));
  const size_t events = user.bed.events.OpenEvents();
  // Fails the first allocation, then the second, and so on. A round in which no failure was
  // injected had fewer than nth allocations, so the whole call has been covered.
  for (size_t nth = 1; nth == 1 || user.bed.memory.InjectedFailures() != 0; ++nth) {
    user.bed.memory.FailAllocation(nth);
    (void)user.SendForm(handles);
    ASSERT_EQ(user.platformConsoles.devices.size(), 2u) << nth;
    ASSERT_EQ(user.bed.events.OpenEvents(), events) << nth;
    ASSERT_THAT(browser::Browser().run.activeFormSets, IsEmpty()) << nth;
  }
}

// The user chooses "Fast", saves and confirms; whichever allocation fails, the driver's settings
// are either all as they were or all as chosen.
TEST(SetupMemory, ASaveStoresAllOrNothingWhicheverAllocationFails) {
  User user;
  EFI_HII_HANDLE page = PublishPage(user.driver, PageGuids[0], u"Main");
  size_t poll = 0;
  const auto send = [&](const DisplayEvent& event) {
    (void)user.Service().SendEvent(&user.Service(), &event);
  };
  user.pointer.onPoll = [&] {
    const PageDisplayRecord* current = user.Service().currentPage;
    const std::optional<ShownDialog>& dialog = user.engine.dialog;
    // A failed allocation can swallow a step of the script, so after 30 polls it just leaves,
    // which keeps a round from going on forever.
    if (++poll > 30) {
      send(MakeEvent(dialog ? DISPLAY_EVENT_CLOSE_DIALOG : DISPLAY_EVENT_DISCARD_EXIT));
    } else if (dialog) {
      const auto yes = std::ranges::find(dialog->buttons, u"Yes");
      // A dialog without a Yes, such as an error message, has nothing to confirm and is closed.
      if (yes == dialog->buttons.end()) {
        send(MakeEvent(DISPLAY_EVENT_CLOSE_DIALOG));
        return;
      }
      auto event = MakeEvent<ChangeValueEvent>(DISPLAY_EVENT_CHANGE_VALUE);
      event.value = dialog->buttonValues.at(yes - dialog->buttons.begin());
      send(event.header);
    } else if (poll == 1 && current != nullptr) {
      auto event = MakeEvent<QuestionEvent>(DISPLAY_EVENT_SELECT_QUESTION);
      event.pageId = current->pageId;
      event.questionId = 1;
      send(event.header);
    } else if (poll == 2) {
      auto event = MakeEvent<ChangeValueEvent>(DISPLAY_EVENT_CHANGE_VALUE);
      event.questionId = 1;
      event.value = browser::MakeUint64(1);
      send(event.header);
    } else {
      // The third poll saves and later ones discard. The first one ends up here as well if no page
      // could be shown.
      send(MakeEvent(poll == 3 ? DISPLAY_EVENT_SAVE_EXIT : DISPLAY_EVENT_DISCARD_EXIT));
    }
  };
  // A round without failures proves that the script really saves; otherwise the sweep could pass
  // with a block that never changes.
  ASSERT_OK(user.SendForm({page}));
  ASSERT_THAT(user.driver.block, ElementsAre(1, 7, 9));
  const size_t events = user.bed.events.OpenEvents();
  size_t nth = 0;
  do {
    // Both are reset for each round: a block left at 1 would hide a lost save, and the script has
    // to start again from its first step.
    user.driver.block = {0, 7, 9};
    poll = 0;
    user.bed.memory.FailAllocation(++nth);
    (void)user.SendForm({page});
    ASSERT_THAT(user.driver.block, testing::AnyOf(ElementsAre(0, 7, 9), ElementsAre(1, 7, 9)))
        << nth;
    ASSERT_EQ(user.bed.events.OpenEvents(), events) << nth;
    ASSERT_THAT(browser::Browser().run.activeFormSets, IsEmpty()) << nth;
  } while (user.bed.memory.InjectedFailures() != 0);
  // Guards against a sweep that ends early and so never reaches the save.
  EXPECT_GT(nth, 20u);
}

EFI_STATUS EFIAPI RefuseInstalls(EFI_HANDLE*, ...) { return EFI_OUT_OF_RESOURCES; }

TEST(SetupMemory, AStartWithoutMemoryLeavesNothingOrAWholeBrowser) {
  EXPECT_GT(SweepAllocationFailures([](TestBed& bed, const auto& arm) {
              const FakeHii hii;
              // Armed after the fake HII is built, so the failures hit the browser's start and not
              // the test's own setup.
              arm();
              const EFI_STATUS status =
                  bed.LoadDxe([] { return browser::InitializeFormBrowser({}); });
              EXPECT_THAT(status, testing::AnyOf(EFI_SUCCESS, EFI_OUT_OF_RESOURCES));
              // The protocols must be there exactly when the start succeeded; a failure that
              // leaves one installed is caught here, as is a success without it.
              EXPECT_EQ(bed.protocols.Has(EFI_FORM_BROWSER2_PROTOCOL::Guid), Succeeded(status));
              EXPECT_EQ(bed.protocols.Has(BrowserDialogProtocol::Guid), Succeeded(status));
              // Its dialogs need their texts.
              if (Succeeded(status))
                EXPECT_NE(browser::Browser().hiiHandle, nullptr);
              else
                EXPECT_THAT(hii.database.Lists(), IsEmpty());
            }),
            1u);

  // A handle database that cannot take the protocols leaves neither them nor the texts behind.
  TestBed bed;
  const FakeHii hii;
  // Replaced before the driver is loaded, so this start fails at installing its protocols, even
  // though memory is plentiful.
  bed.tables.boot.InstallMultipleProtocolInterfaces = RefuseInstalls;
  EXPECT_STATUS(bed.LoadDxe([] { return browser::InitializeFormBrowser({}); }),
                EFI_OUT_OF_RESOURCES);
  EXPECT_FALSE(bed.protocols.Has(EFI_FORM_BROWSER2_PROTOCOL::Guid));
  EXPECT_FALSE(bed.protocols.Has(BrowserDialogProtocol::Guid));
  EXPECT_THAT(hii.database.Lists(), IsEmpty());
}

// A driver may replace its strings while its form is on display. The temporary texts that the
// browser kept in the old package must then neither blank nor take the ids of the new one's.
TEST(SetupStrings, AStringPackageReplacedDuringABrowseKeepsItsTexts) {
  User user;
  // The bytes are "ab" in UTF-16, low byte first. EnterForm extends the block to 12 bytes with
  // zeros, which end the string.
  user.driver.block = {'a', 0, 'b', 0};
  user.EnterForm(StringField(Byte(1), 0, 4));
  const EFI_HII_HANDLE handle = user.driver.hiiHandle;
  // The question's value names its text by a string id, here one that the browser made for the
  // browse.
  const EFI_STRING_ID temporary = user.Question(1).hiiValue.value.string;
  ASSERT_NE(temporary, 0);
  // The new package uses that same id for a text of its own, so cleaning up by id on the way out
  // would destroy "Fresh".
  ASSERT_OK(UpdateHiiPackages(handle, {StringPackage({{temporary, u"Fresh"}})}));
  user.Send(DISPLAY_EVENT_EXIT);
  ASSERT_EQ(user.outcome, EFI_SUCCESS);
  EXPECT_EQ(Must(GetHiiString(handle, temporary)), u"Fresh");

  user.Enter(user.driver);
  const EFI_STRING_ID fresh = user.Question(1).hiiValue.value.string;
  // The second browse has to find another id for its temporary text, since the old one now belongs
  // to the driver.
  EXPECT_NE(fresh, temporary);
  EXPECT_EQ(Must(GetHiiString(handle, fresh)), u"ab");
  EXPECT_EQ(Must(GetHiiString(handle, temporary)), u"Fresh");
}

TEST(SendFormWaypoint, CanSkipTheBrowse) {
  User user{{.waypoints = {.sendFormBefore = true}}};
  WaypointHook hook;
  ASSERT_OK(hook.Register(SendFormBeforeWaypoint, WaypointPriority::Low,
                          [](WaypointData& data) { data.status = WaypointStatus::SkipDefault; }));
  user.Enter({PublishPage(user.driver, PageGuids[0], u"Main")});
  EXPECT_EQ(user.outcome, EFI_SUCCESS);
  // The engine got no event at all, so the browse was skipped before anything was shown.
  EXPECT_THAT(user.engine.events, IsEmpty());
}

TEST(BrowserExtension, HotKeysFixTheScope) {
  FormBed forms;
  auto& extension = *forms.bed.protocols.Find<FormBrowserExtension2Protocol>();
  const EFI_INPUT_KEY f9{SCAN_F9};
  const EFI_INPUT_KEY letter{SCAN_NULL, u'a'};
  EXPECT_STATUS(extension.RegisterHotKey(&letter, BrowserAction::Default, 0, u""),
                EFI_INVALID_PARAMETER);
  // Without a help text the call removes a key, and none is registered yet.
  EXPECT_STATUS(extension.RegisterHotKey(&f9, 0, 0, nullptr), EFI_NOT_FOUND);
  EXPECT_OK(extension.RegisterHotKey(&f9, BrowserAction::Default, 0, u"Defaults"));
  // Registering F9 again replaces its action: the single removal below is enough to free the
  // scope.
  EXPECT_OK(extension.RegisterHotKey(&f9, BrowserAction::Submit, 0, u"Save"));
  EXPECT_OK(extension.SetScope(BrowserScope::Form));
  // The first SetScope went through with F9 registered, but a move to another scope is refused
  // until no key is left.
  EXPECT_STATUS(extension.SetScope(BrowserScope::System), EFI_UNSUPPORTED);
  EXPECT_OK(extension.RegisterHotKey(&f9, 0, 0, nullptr));
  EXPECT_OK(extension.SetScope(BrowserScope::System));
}

}  // namespace
}  // namespace qyx::test
