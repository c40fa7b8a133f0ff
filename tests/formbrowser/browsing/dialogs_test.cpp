// The dialogs of questions, the password flows, and the dialogs that other drivers ask for.
#include "include/browser_pcds.h"
#include "platform/runtime/hii.h"
#include "tests/formbrowser/browsing/user.h"
#include "tests/formbrowser/support/password_owner.h"

namespace qyx::test {
namespace {

using namespace ifr;

class QuestionDialogTest : public testing::Test, protected User {
 protected:
  Ifr Options(std::initializer_list<uint8_t> values) {
    Ifr options;
    for (const uint8_t value : values)
      options += Option(driver.Id({static_cast<char16_t>(u'0' + value)}), value);
    return options;
  }

  Blob Saved() {
    Send(DISPLAY_EVENT_SAVE_EXIT);
    return driver.block;
  }
};

TEST_F(QuestionDialogTest, EachKindOfQuestionHasItsDialog) {
  driver.block = {0, 2, 1, 3, 'a', 0};
  EnterForm(Numeric(Byte(1), {.maximum = 25}) + OrderedList(Byte(2), 3).With(Options({1, 2, 3})) +
            StringField(Byte(5, driver.Id(u"Name")), 2, 2) + Date(Byte(9)) +
            Time({.id = 20}, QF_TIME_STORAGE_TIME));
  Open(1);
  EXPECT_EQ(Dialog().flags, 0x30004u);
  EXPECT_THAT(Dialog().inputs, ElementsAre(u"   "));
  SendValue(browser::MakeUint64(25));

  Open(2);
  EXPECT_EQ(Dialog().flags, 0x20020u);
  EXPECT_THAT(Dialog().body, ElementsAre(u"2", u"1", u"3"));
  SendValue(PoolValue(EFI_IFR_TYPE_BUFFER, {3, 2, 1}));

  Open(5);
  EXPECT_EQ(Dialog().title, u"Name");
  EXPECT_THAT(Dialog().inputs, ElementsAre(u"a"));
  Type({u"b"});
  EXPECT_THAT(Dismiss(), ElementsAre(u"Please enter enough characters", u"(Minimum length is 2)"));
  Open(5);
  Type({u"bc"});

  Open(9);
  EXPECT_EQ(Dialog().flags, 0x50014u);
  EXPECT_THAT(Dialog().body, ElementsAre(u"", u"/", u"/"));
  SendValue({.type = EFI_IFR_TYPE_DATE, .value = {.date = {0x07E8, 2, 29}}});

  Open(20);
  EXPECT_EQ(Dialog().flags, 0x60014u);
  SendValue({.type = EFI_IFR_TYPE_TIME, .value = {.time = {23, 59, 0}}});
  EXPECT_EQ(Question(20).hiiValue.value.time.Hour, 23);

  Open(1);
  Dismiss();
  EXPECT_THAT(Saved(), ElementsAre(25, 3, 2, 1, 'b', 0, 'c', 0, 0xE8, 0x07, 2, 29));
}

TEST_F(QuestionDialogTest, AOneOfListsItsOptionsWithANullAfterThem) {
  std::optional<const char16_t*> afterLast;
  engine.onOpenDialog = [&](const DialogRequest& request) {
    afterLast = request.body[request.bodyCount];
  };
  driver.block = {1};
  EnterForm(OneOf(Byte(1)).With(Options({1}), SuppressIf(True()).With(Options({2})), Options({3})));
  Open(1);
  EXPECT_EQ(Dialog().flags, 0x10020u);
  EXPECT_THAT(Dialog().body, ElementsAre(u"1", u"3"));
  EXPECT_EQ(afterLast, nullptr);
  Choose(u"3");
  EXPECT_EQ(Value(1), 3u);
}

TEST_F(QuestionDialogTest, ValuesThatFitNoOptionAreReportedOnceAndPutRight) {
  driver.block = {9, 2, 0, 0, 1, 7};
  EnterForm(
      OneOf(Byte(1, driver.Id(u"Mode"))).With(SuppressIf(True()).With(Options({1})), Options({2})) +
      OrderedList(Byte(2), 3).With(Options({1, 2, 3})) +
      OrderedList(Byte(5), 2).With(Options({4, 1})));
  const std::u16string mismatch = u"Question value mismatch with Option value!";
  EXPECT_THAT(Dismiss(), ElementsAre(mismatch, u"(Mode: mismatch value is 9.)"));
  EXPECT_THAT(Dismiss(), ElementsAre(mismatch));
  EXPECT_THAT(Dismiss(), ElementsAre(mismatch, u"(: mismatch value is 7.)"));
  EXPECT_THAT(Saved(), ElementsAre(2, 2, 1, 3, 4, 1, 0, 0, 0, 0, 0, 0));
}

TEST_F(QuestionDialogTest, FaultsThatCannotBePutRightDoNotKeepTheFormFromShowing) {
  driver.onCall = [](const FormDriver::Call& call, EFI_IFR_TYPE_VALUE&) {
    return call.action == EFI_BROWSER_ACTION_CHANGING ? EFI_ACCESS_DENIED : EFI_UNSUPPORTED;
  };
  EnterForm(OneOf(Byte(1, 0, EFI_IFR_FLAG_CALLBACK)).With(Options({1})) +
            Numeric(Byte(28, driver.Id(u"Far"))));
  Dismiss();
  EXPECT_THAT(Dismiss(), ElementsAre(u"Question variable offset exceeds the varstore size!",
                                     u"(Far: question variable offset=0x1B, varstore size=0xC)"));
  EXPECT_FALSE(engine.dialog);
}

TEST(Passwords, AreSetChangedAndCleared) {
  User user;
  PasswordOwner owner{user.driver};
  user.Enter(user.driver);

  user.Open(1);
  EXPECT_THAT(user.Dialog().body, ElementsAre(u"Enter New Password", u"Confirm New Password"));
  user.Type({u"first", u"first"});
  EXPECT_EQ(user.Dialog().title, u"Setup Success");
  user.Dismiss();
  EXPECT_EQ(owner.password, u"first");

  for (const std::u16string next : {u"second", u""}) {
    user.Open(1);
    EXPECT_THAT(user.Dialog().body, ElementsAre(u"Enter Current Password"));
    user.Type({owner.password});
    user.Type({next, next});
    user.Dismiss();
    EXPECT_EQ(owner.password, next);
  }
  EXPECT_FALSE(user.hii.database.HoldsText(u"first") || user.hii.database.HoldsText(u"second"));
}

TEST(Passwords, StayAsTheyAreAfterAnyMistake) {
  User user;
  PasswordOwner owner{user.driver};
  owner.password = u"secret";
  user.Enter(user.driver);

  user.Open(1);
  user.Type({u"guess"});
  EXPECT_EQ(user.Dialog().title, u"Setup Failed");
  EXPECT_THAT(user.Dismiss(), ElementsAre(u"Incorrect password"));

  const std::pair<Lines, const char16_t*> mistakes[] = {
      {{u"abcd", u"abce"}, u"Passwords are not the same"},
      {{u"abc", u"abc"}, u"Please enter enough characters"},
      {{u"123456789", u"123456789"},
       u"Invalid password! Please enter new string for setting password."}};
  for (const auto& [entry, message] : mistakes) {
    user.Open(1);
    user.Type({u"secret"});
    user.Type(entry);
    EXPECT_THAT(user.Dismiss(), ElementsAre(message));
    EXPECT_FALSE(owner.verified);
  }
  user.Open(1);
  user.Type({u"secret"});
  user.Dismiss();
  EXPECT_FALSE(owner.verified);
  EXPECT_EQ(owner.password, u"secret");
}

TEST(Passwords, TheLayoutAndTheWaypointsHaveTheirSay) {
  namespace layout = forms::layout;
  User user{{.waypoints = {.statusPopup = true, .passwordCheck = true}}};
  user.PublishLayout(layout::Vfr().With(
      layout::FormSet(TestGuid(1)).With(layout::Property("single-dialog", layout::Boolean(true)))));
  const Handler<PasswordCheckData> check{PasswordCheckWaypoint, [](PasswordCheckData& data) {
                                           EXPECT_EQ(StringView{data.newPassword}, u"weak");
                                           data.result = EFI_SECURITY_VIOLATION;
                                           return WaypointStatus::TakeData;
                                         }};
  const Handler<StatusPopupData> popup{StatusPopupWaypoint, [](StatusPopupData& data) {
                                         EXPECT_STATUS(data.shownStatus, EFI_SECURITY_VIOLATION);
                                         FreePool(data.lines[0]);
                                         data.lines[0] = Must(String::From(u"Too weak")).Release();
                                         return WaypointStatus::TakeData;
                                       }};
  PasswordOwner owner{user.driver};
  owner.password = u"secret";
  user.Enter(user.driver);
  user.Open(1);
  EXPECT_EQ(user.Dialog().inputs.size(), 3u);
  user.Type({u"secret", u"weak", u"weak"});
  EXPECT_THAT(user.Dismiss(), ElementsAre(u"Too weak"));
  EXPECT_EQ(owner.password, u"secret");
}

TEST_F(QuestionDialogTest, APasswordWithoutACallbackGoesStraightToItsStorage) {
  driver.block = {'a', 0};
  EnterForm(Password(Byte(1), 1, 3));
  Open(1);
  Type({u"a"});
  Type({u"bc", u"bc"});
  EXPECT_THAT(std::span{driver.block}.first(6), ElementsAre('b', 0, 'c', 0, 0, 0));
}

TEST(GeneralHelp, ListsTheValueKeysOnlyWithDialogTitles) {
  for (const bool titles : {true, false}) {
    User user{{.dialogTitles = titles}};
    user.driver.Publish(ifr::FormSet(TestGuid(1)).With(ifr::Form(1)));
    user.Enter(user.driver);
    user.Send(DISPLAY_EVENT_SHOW_HELP);
    EXPECT_EQ(user.Dialog().flags, 0x1001u);
    EXPECT_EQ(user.Dialog().title, u"[General Help]");
    const Lines text = user.Dismiss();
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].ends_with(u"\r\n"), titles);
    EXPECT_EQ(text[0].contains(u"<F5/F6>: Change Item Value"), titles);
    EXPECT_FALSE(user.outcome);
  }
}

constexpr EFI_INPUT_KEY EnterKey{SCAN_NULL, CHAR_CARRIAGE_RETURN};
constexpr EFI_INPUT_KEY EscapeKey{SCAN_ESC};

class DialogProtocolTest : public testing::Test, protected User {
 protected:
  explicit DialogProtocolTest(
      const browser::BrowserSettings& settings = {.minimumPasswordLength = 3})
      : User(settings) {}

  void Confirm(ConfirmKind kind) {
    Start([=, this] { return dialogs.ConfirmDialog(kind, 0, 0, 0, &key, u"Sure?"); });
  }

  BrowserDialogProtocol& dialogs = *bed.protocols.Find<BrowserDialogProtocol>();
  EFI_INPUT_KEY key{};
  char16_t text[5] = u"old";
};

TEST_F(DialogProtocolTest, ConfirmationsAnswerWithAKey) {
  const std::tuple<ConfirmKind, const char16_t*, EFI_INPUT_KEY> cases[] = {
      {ConfirmKind::YesNo, u"YES", EnterKey},
      {ConfirmKind::YesNoCancel, u"NO", EscapeKey},
      {ConfirmKind::Ok, u"OK", EnterKey},
      {ConfirmKind::OkCancel, u"CANCEL", EscapeKey},
      {ConfirmKind::WarningYesNoLetters, u"YES", {SCAN_NULL, u'Y'}},
      {ConfirmKind::WarningYesNoLetters, u"NO", {SCAN_NULL, u'N'}}};
  for (const auto& [kind, button, expected] : cases) {
    Confirm(kind);
    EXPECT_EQ(Dialog().flags, 0x4004u);
    Press(button);
    EXPECT_EQ(outcome, EFI_SUCCESS);
    EXPECT_EQ(key, expected);
    EXPECT_THAT(engine.consoles, IsEmpty());
    EXPECT_FALSE(bed.pcds.Get(ConfirmationDialogFlag));
  }
  Confirm(ConfirmKind{6});
  EXPECT_EQ(outcome, EFI_UNSUPPORTED);

  Start([&] { return dialogs.ConfirmPageDialog(ConfirmKind::YesNo, u"T", u"one", u"two", &key); });
  EXPECT_EQ(Dialog().title, u"T");
  EXPECT_THAT(Dismiss(), ElementsAre(u"one", u"two"));
  EXPECT_EQ(key, EscapeKey);
}

TEST_F(DialogProtocolTest, InputsComeBackWithinTheirBounds) {
  const char16_t* const options[] = {u"a", u"b"};
  uint32_t selection = 9;
  Start([&] { return dialogs.OneOfDialog(2, 0, 0, &key, 0, u"T", &selection, options); });
  EXPECT_EQ(browser::HiiValueToUint64(Dialog().value), 0u);
  Choose(u"b");
  EXPECT_EQ(selection, 1u);

  uint64_t number = 0;
  Start([&] { return dialogs.NumericDialog(u"T", 1, 50, 1, false, &number); });
  SendValue(browser::MakeUint64(42));
  EXPECT_EQ(number, 42u);

  const auto askForText = [&] { return dialogs.StringDialog(0, 0, 5, text, &key, u"T"); };
  Start(askForText);
  Dismiss();
  EXPECT_EQ(outcome, EFI_SUCCESS);
  EXPECT_EQ(key, EscapeKey);
  Start(askForText);
  Type({u"much too long"});
  EXPECT_EQ(StringView{text}, u"much");
}

TEST_F(DialogProtocolTest, APasswordIsTypedTwice) {
  const std::tuple<Lines, EFI_STATUS, size_t> cases[] = {{{u"abc", u"abc"}, EFI_SUCCESS, 0},
                                                         {{u"abc", u"abd"}, EFI_NOT_FOUND, 1},
                                                         {{u"", u""}, EFI_NOT_FOUND, 2},
                                                         {{u"ab", u"ab"}, EFI_ABORTED, 1}};
  for (const auto& [entry, status, complaints] : cases) {
    Start([&] { return dialogs.PasswordDialog(0, 0, 5, text, &key, u"T"); });
    Type(entry);
    EXPECT_EQ(engine.dialog ? Dismiss().size() : 0, complaints);
    EXPECT_EQ(outcome, status);
    EXPECT_EQ(text, entry[0]);
  }
}

TEST_F(DialogProtocolTest, AHaltMessageIsShownAndNeverReturns) {
  bed.pcds.Set(HaltDialogFlag, true);
  EXPECT_TRUE(bed.runtime.UntilReset([&] { (void)dialogs.HaltMessage(0, 3, u"T", u"a", u"b"); }));
  EXPECT_THAT(Dialog().body, ElementsAre(u"a", u"b"));
  EXPECT_EQ(bed.events.Tpl(), TPL_HIGH_LEVEL);
}

TEST_F(DialogProtocolTest, AHaltMessageWithoutTextsStillHalts) {
  EXPECT_TRUE(bed.runtime.UntilReset([&] { (void)dialogs.HaltMessage(0, 0, nullptr); }));
}

TEST_F(DialogProtocolTest, TheModalToggleIsOffWhileADialogIsOpen) {
  struct Toggle : ModalToggleProtocol {
    BOOLEAN on = true;
  } toggle;
  toggle.Exchange = [](ModalToggleProtocol* self, BOOLEAN* state) EFIAPI {
    std::swap(static_cast<Toggle*>(self)->on, *state);
    return EFI_SUCCESS;
  };
  bed.protocols.Install(toggle);
  Start([&] { return dialogs.MessageBox(u"T", u"text"); });
  EXPECT_FALSE(toggle.on);
  Dismiss();
  EXPECT_TRUE(toggle.on);
}

class UntitledDialogTest : public DialogProtocolTest {
 protected:
  UntitledDialogTest() : DialogProtocolTest({.dialogTitles = false}) {}
};

TEST_F(UntitledDialogTest, HasAStyleAndAPaddedTitle) {
  Confirm(ConfirmKind::WarningYesNo);
  EXPECT_EQ(Dialog().style, DialogStyle::Warning);
  EXPECT_EQ(Dialog().title, std::u16string(17, u' ') + u"Setup Warning" + std::u16string(17, u' '));
  EXPECT_TRUE(bed.pcds.Get(DialogInUseFlag));
  Dismiss();
  EXPECT_FALSE(bed.pcds.Get(DialogInUseFlag));

  bed.pcds.Set(DialogStyleFlag, true);
  Confirm(ConfirmKind::Ok);
  EXPECT_EQ(Dialog().style, DialogStyle::Custom);
  Dismiss();
  Confirm(ConfirmKind::Ok);
  EXPECT_EQ(Dialog().style, DialogStyle::Notice);
}

TEST_F(UntitledDialogTest, AFailedPasswordIsAWarningToAcknowledge) {
  Start([&] { return dialogs.PasswordDialog(0, 0, 5, text, &key, u"T"); });
  EXPECT_THAT(Dialog().buttons, IsEmpty());
  Type({u"abc", u"abd"});
  EXPECT_EQ(Dialog().flags, 0x0004u);
  EXPECT_EQ(Dialog().style, DialogStyle::Warning);
  EXPECT_EQ(Dialog().title, std::u16string(17, u' ') + u"Setup Warning" + std::u16string(17, u' '));
  EXPECT_THAT(Dialog().buttons, ElementsAre(u"Ok"));
  Press(u"Ok");
  EXPECT_EQ(outcome, EFI_NOT_FOUND);
  EXPECT_FALSE(bed.pcds.Get(WarningDialogFlag) || bed.pcds.Get(DialogInUseFlag));
}

}  // namespace
}  // namespace qyx::test
