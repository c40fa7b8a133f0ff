// The dialogs that drivers ask the browser for, over a page and without one.
#include "tests/displayengine/setup/setup_test.h"

#include "board/forms/setup_entry.h"
#include "displayengine/toolkit/controls/label.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "include/browser_pcds.h"

namespace qyx::test {
namespace {

enum class Backdrop : uint8_t { Page, Nothing };

class AnyDialog : public testing::TestWithParam<Backdrop>, public SetupBed {
 protected:
  bool HasForm() const { return GetParam() == Backdrop::Page; }

  // Over a page, the call comes from the callback of an action.
  void Call(std::function<EFI_STATUS()> call) {
    // Stays empty until the dialog has returned, which is how a test tells an open dialog from one
    // that has ended.
    result.reset();
    // Kept in a member because the page's callback runs it on a later key press. Over a page, a
    // second `Call` only swaps this function and presses Enter on the same action again.
    call_ = [this, call = std::move(call)] { return *(result = call()); };
    if (!HasForm())
      return Start(call_);
    if (!firmware.IsRunning()) {
      driver.block = {0};
      driver.onCall = [this](const FormDriver::Call& what, EFI_IFR_TYPE_VALUE&) {
        // The callback may be called for other actions too, and those must not open a dialog.
        if (what.action == EFI_BROWSER_ACTION_CHANGING)
          (void)call_();
        return EFI_UNSUPPORTED;
      };
      Show(FormSet().With(ifr::Form(1).With(
          ifr::Action({.prompt = driver.Id(u"Go"), .id = 1, .flags = EFI_IFR_FLAG_CALLBACK}))));
    }
    Press({Enter});
  }

  // For pictures that differ with the backdrop. A test that gives a plain name expects the same
  // picture in both cases.
  std::string Named(const std::string& name) const { return HasForm() ? name : name + "_alone"; }

  // Filled on the firmware's thread, possibly long after `Call` has come back, so this and `key`
  // have to live as long as the test.
  std::optional<EFI_STATUS> result;
  EFI_INPUT_KEY key{};

 private:
  std::function<EFI_STATUS()> call_;
};

// A window that only notes what it is sent.
LResult EFIAPI ProbeProcedure(Window* window, MessageId message, WParam, LParam) {
  // Claims the point for the client area, so that the button messages come to this window. The hit
  // test itself is not noted.
  if (message == msg::HitTest)
    return HitClient;
  // The class record points to the test's vector, which must therefore outlive the window.
  PointerTo<std::vector<MessageId>>(canvas::WindowManager().GetClassLongPtr(window, 0))
      ->push_back(message);
  return 0;
}

INSTANTIATE_TEST_SUITE_P(, AnyDialog, testing::Values(Backdrop::Page, Backdrop::Nothing),
                         [](const auto& test) {
                           return test.param == Backdrop::Page ? "OverAPage" : "Alone";
                         });

TEST_P(AnyDialog, AConfirmationAnswersWithItsButton) {
  const auto confirm = [&] {
    return Dialogs().ConfirmDialog(ConfirmKind::YesNoCancel, 0, 0, 0, &key, u"Is it 'sure'?");
  };
  Call(confirm);
  // Centred on a screen of 1920 by 1080: (1920 - 677) / 2 is 621, rounded down, and (1080 - 324) /
  // 2 is 378.
  EXPECT_EQ(Dialog()->ScreenRect(), RectAt({621, 378}, {677, 324}));
  EXPECT_PICTURE(DialogPicture(*this), "confirmation");
  Press({SCAN_RIGHT, Enter});
  EXPECT_EQ(key.ScanCode, SCAN_ESC);

  Call(confirm);
  Press({Tab, Tab, Tab, Enter});
  EXPECT_EQ(key.UnicodeChar, Enter);

  // The right button stands for Escape, which counts only over a page. Its release is that and
  // nothing more, so what lies under the pointer cannot act on it as well.
  Call(confirm);
  std::vector<MessageId> seen;
  WindowManagerProtocol& windows = canvas::WindowManager();
  const WindowClass probe{.procedure = ProbeProcedure, .name = u"Probe", .classRecord = &seen};
  ASSERT_TRUE(windows.RegisterClass(&probe));
  // The probe is a child that covers the whole dialog, so a click anywhere in the dialog meets it
  // first.
  const Rect dialog = Dialog()->ScreenRect();
  ASSERT_NE(
      windows.CreateWindowEx(0, u"Probe", u"", style::Visible | style::Child, 0, 0, dialog.Width(),
                             dialog.Height(), Dialog()->GetWindow(), nullptr, nullptr, nullptr),
      nullptr);
  // The dialog spans 621 to 1298 across and 378 to 702 down, so this point is on the probe.
  Click({900, 500}, EFI_ABS_AltActive);
  // Without a page the right button changes nothing, and the dialog needs Enter before it goes.
  EXPECT_EQ(result.has_value(), HasForm());
  if (!HasForm())
    Press({Enter});
  ASSERT_EQ(Dialog(), nullptr) << "the probe has gone with the dialog";
  EXPECT_THAT(seen, testing::Contains(msg::RightButtonDown));
  EXPECT_THAT(seen, testing::Not(testing::Contains(msg::RightButtonUp)));
}

TEST_P(AnyDialog, AMenuAnswersWithItsLine) {
  const char16_t* const options[] = {u"One", u"Two", u"Three"};
  // Both the line to start on and the answer, counted from 0: from 1, Two, one step down gives 2,
  // Three.
  uint32_t selection = 1;
  Call([&] { return Dialogs().OneOfDialog(3, 0, 0, &key, 0, u"Count", &selection, options); });
  EXPECT_PICTURE(DialogPicture(*this), Named("menu"));
  Press({SCAN_DOWN, Enter});
  EXPECT_EQ(selection, 2U);
}

TEST_P(AnyDialog, ANumberIsTyped) {
  uint64_t value = 0;
  Call([&] { return Dialogs().NumericDialog(u"Address", 0x10, 0xFFFF, 1, true, &value); });
  // The x is no hexadecimal digit and is dropped, which leaves 1F.
  Type(u"1Fx");
  EXPECT_PICTURE(DialogPicture(*this), Named("hexadecimal"));
  Press({Enter, Enter});
  EXPECT_EQ(value, 0x1FU);
}

TEST_P(AnyDialog, PasswordsComeBackAsManyAsWereAskedFor) {
  char16_t text[5] = {};
  // The size counts the terminator, so 5 leaves room for four characters and "secret" ends as
  // "secr".
  Call([&] { return Dialogs().StringDialog(0, 0, 5, text, &key, u"Enter Password"); });
  Type(u"secret");
  EXPECT_PICTURE(DialogPicture(*this), Named("password_prompt"));
  // Over a page the dialog takes one more Enter than it does alone.
  Type(HasForm() ? u"\r\r" : u"\r");
  EXPECT_EQ(StringView{text}, u"secr");

  if (!HasForm()) {
    // A title too long for the row is cut short, and the field keeps room for what is typed.
    const std::u16string title(60, u'W');
    Call([&] { return Dialogs().StringDialog(0, 0, 5, text, &key, title.c_str()); });
    EXPECT_GE(Find(u"ConfirmPasswordInput").ScreenRect().Width(), 300);
    Type(u"\r");
  }

  Call([&] { return Dialogs().PasswordDialog(0, 0, 5, text, &key, u"New"); });
  // The password is typed twice, and it is returned only because both entries agree.
  Type(u"abc\rabc\r\r");
  EXPECT_EQ(result, EFI_SUCCESS);
  EXPECT_EQ(StringView{text}, u"abc");

  // A size of 1 has room for the terminator alone, so the field must stay empty whatever is typed.
  Call([&] { return Dialogs().StringDialog(0, 0, 1, text, &key, u"No room"); });
  Type(u"abc");
  EXPECT_EQ(TextOf(HasForm() ? u"ConfirmNewPasswordText" : u"ConfirmPasswordInput"), u"");
}

TEST_P(AnyDialog, AnyKeyClosesANoticeWithoutButtons) {
  char16_t text[5] = {};
  // A character, a scan code, and Tab, which moves between the buttons in dialogs that have them.
  for (const Key closing : {Key{u'x'}, Key{SCAN_ESC}, Key{Tab}}) {
    Call([&] { return Dialogs().PasswordDialog(0, 0, 5, text, &key, u"New"); });
    // The entries differ in their last letter, which brings up the notice. The call returns
    // EFI_NOT_FOUND only after a key has closed it.
    Type(u"abc\rabd\r\r");
    EXPECT_EQ(Dialog()->ScreenRect(), RectAt({621, 398}, {677, 284}));
    EXPECT_PICTURE(DialogPicture(*this), "failure");
    Press({closing});
    EXPECT_EQ(result, EFI_NOT_FOUND);
  }
}

TEST_P(AnyDialog, AMessageBoxLooksLikeTheHelp) {
  Call([&] { return Dialogs().MessageBox(u"Notice", u"First line\nSecond line"); });
  EXPECT_PICTURE(DialogPicture(*this), "message_box");
  Press({Enter});
  EXPECT_TRUE(result);
}

TEST_P(AnyDialog, OnlyAButtonEndsTheConfirmPage) {
  Call([&] {
    return Dialogs().ConfirmPageDialog(ConfirmKind::OkCancel, u"Clear the TPM", u"Go on?",
                                       u"All keys that it holds will be lost.", &key);
  });
  if (HasForm())
    EXPECT_PICTURE(DialogPicture(*this), "confirm_page");
  // Without a page there is no panel to cover, and the page takes the screen.
  const Rect rect = Dialog()->ScreenRect();
  // An empty rectangle is ruled out first, since one with no area could pass as contained without
  // anything being on the screen.
  EXPECT_TRUE(!IsRectEmpty(rect) && ContainsRect(MainWindow().ScreenRect(), rect));
  Press({SCAN_ESC});
  // Escape must leave the dialog open; otherwise there would be no button to click below.
  ASSERT_FALSE(result);
  Click(Find(u"Button"));
  EXPECT_EQ(key.UnicodeChar, Enter);
}

// The browser hangs after a halt message, so this test speaks to the engine itself.
TEST_P(AnyDialog, AHaltMessageStaysAndNoOtherDialogOpens) {
  bed.variables.Set(u"PlatformLang", EFI_GLOBAL_VARIABLE, BlobOf("zh-CN"));
  // Brings the engine up in either setting. The firmware's thread stays in this call while the
  // test opens and closes dialogs on the engine itself.
  Call([&] { return Dialogs().MessageBox(u"", u""); });
  DisplayEngineProtocol& engine = *bed.protocols.Find<DisplayEngineProtocol>();
  const DisplayEvent close = MakeEvent(DISPLAY_EVENT_CLOSE_DIALOG);
  const char16_t* const lines[] = {u"The fan does not turn."};
  auto open = MakeEvent<OpenDialogEvent>(DISPLAY_EVENT_OPEN_DIALOG);
  open.request = {.flags = DialogFlag::Halt, .title = u"Halted", .bodyCount = 1, .body = lines};
  const char16_t* const other[] = {u"Any other notice"};
  auto another = MakeEvent<OpenDialogEvent>(DISPLAY_EVENT_OPEN_DIALOG);
  another.request = {
      .flags = DialogFlag::Message, .title = u"Later", .bodyCount = 1, .body = other};

  // The message box is still open, and the engine takes one dialog at a time. It has to be closed
  // before the halt can show.
  EXPECT_STATUS(engine.Notify(&engine, &open.header), EFI_ALREADY_STARTED);
  EXPECT_OK(engine.Notify(&engine, &close));
  WindowManagerProtocol& windows = canvas::WindowManager();
  // EnableWindow tells whether the window was disabled until now, so false means that closing the
  // dialog had already enabled the desktop.
  EXPECT_FALSE(windows.EnableWindow(windows.GetDesktopWindow(), true)) << "it was enabled again";

  // Without the platform's flag a message keeps the prompt of its markup.
  EXPECT_OK(engine.Notify(&engine, &another.header));
  if (HasForm()) {
    EXPECT_EQ(Dialog()->FindChild(u"QuestionText"), nullptr);
  } else {
    EXPECT_TRUE(Find(u"QuestionText").IsVisible());
    EXPECT_EQ(TextOf(u"QuestionText"), u"Please press any key to continue...");
  }
  EXPECT_OK(engine.Notify(&engine, &close));
  // With the flag down a close really removes the dialog, unlike the halt below.
  ASSERT_EQ(Dialog(), nullptr);

  // The platform raises the flag when it halts, and then no key will help.
  bed.pcds.Set(HaltDialogFlag, true);
  EXPECT_OK(engine.Notify(&engine, &open.header));
  // The close is answered with success, but the halt stays on the screen, as the picture shows.
  EXPECT_OK(engine.Notify(&engine, &close));
  EXPECT_PICTURE(DialogPicture(*this), Named("halt"));

  // The halt is never destroyed, so the engine refuses every later dialog. Its own Notify
  // answers success whatever the dialog manager says; only the dialog's Notify tells the refusal.
  for (int round = 0; round < 2; ++round) {
    // A close in between lets the next open answer success again, so the second round must go like
    // the first. In neither does the other notice appear.
    EXPECT_OK(engine.Notify(&engine, &another.header));
    EXPECT_STATUS(engine.Notify(&engine, &another.header), EFI_ALREADY_STARTED);
    EXPECT_OK(engine.Notify(&engine, &close));
  }
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(TextOf(u"DialogTitle"), u"Halted");
  EXPECT_FALSE(HasText(Dialog(), u"Any other notice"));
  EXPECT_PICTURE(DialogPicture(*this), Named("halt"));
}

// The engine is asked directly, for values that no browser dialog has.
TEST_P(AnyDialog, TheLastButtonWithTheRequestsValueHasTheFocus) {
  Call([&] { return Dialogs().MessageBox(u"", u""); });
  DisplayEngineProtocol& engine = *bed.protocols.Find<DisplayEngineProtocol>();
  const DisplayEvent close = MakeEvent(DISPLAY_EVENT_CLOSE_DIALOG);
  EXPECT_OK(engine.Notify(&engine, &close));

  const char16_t* const lines[] = {u"Which one?"};
  const char16_t* const buttons[] = {u"First", u"Second", u"Third"};
  const auto number = [](uint8_t value) {
    return HiiValue{.type = EFI_IFR_TYPE_NUM_SIZE_8, .value = {.u8 = value}};
  };
  // Two buttons share the value 2. A request for 1 focuses button 0, one for 2 focuses button 2,
  // the later of the pair, and 9 matches none, so no button has the focus.
  const HiiValue values[] = {number(1), number(2), number(2)};
  for (const auto& [value, focused] : {std::pair{1, 0}, std::pair{2, 2}, std::pair{9, -1}}) {
    auto open = MakeEvent<OpenDialogEvent>(DISPLAY_EVENT_OPEN_DIALOG);
    open.request = {.flags = DialogFlag::Question,
                    .bodyCount = 1,
                    .buttonCount = 3,
                    .body = lines,
                    .buttons = buttons,
                    .buttonValues = values,
                    .value = number(static_cast<uint8_t>(value))};
    EXPECT_OK(engine.Notify(&engine, &open.header));
    ASSERT_NE(Dialog(), nullptr);
    std::vector<intptr_t> withFocus;
    for (const canvas::Control* button : Find(u"DialogButtonList").Children()) {
      // The user data of a button is its index in the request. Collecting every focused one also
      // catches two having the focus at once.
      if (button->Name() == u"Button" && HasFocus(*button))
        withFocus.push_back(button->UserData());
    }
    EXPECT_EQ(withFocus, focused < 0 ? std::vector<intptr_t>{} : std::vector<intptr_t>{focused})
        << value;
    // The next value can be tried only after this dialog has gone, as a second one would be
    // refused.
    EXPECT_OK(engine.Notify(&engine, &close));
  }
}

// Only the platform's flag tells that nothing will follow: the request alone does not.
TEST_P(AnyDialog, AHaltWithoutThePlatformsFlagKeepsItsKeyPrompt) {
  Call([&] { return Dialogs().MessageBox(u"", u""); });
  DisplayEngineProtocol& engine = *bed.protocols.Find<DisplayEngineProtocol>();
  const DisplayEvent close = MakeEvent(DISPLAY_EVENT_CLOSE_DIALOG);
  const char16_t* const lines[] = {u"The fan does not turn."};
  auto open = MakeEvent<OpenDialogEvent>(DISPLAY_EVENT_OPEN_DIALOG);
  open.request = {.flags = DialogFlag::Halt, .title = u"Halted", .bodyCount = 1, .body = lines};
  EXPECT_OK(engine.Notify(&engine, &close));
  // The halt flag is left alone here, and the request carries the same Halt flag as in the halt
  // test. Alone, the prompt for a key must still be visible.
  EXPECT_OK(engine.Notify(&engine, &open.header));
  if (HasForm())
    EXPECT_EQ(Dialog()->FindChild(u"QuestionText"), nullptr);
  else
    EXPECT_TRUE(Find(u"QuestionText").IsVisible());
}

// The pop-up over a page speaks the platform's language; the others keep their markup's prompt.
TEST_P(AnyDialog, OnlyTheQuestionOverAPageTranslatesItsKeyPrompt) {
  bed.variables.Set(u"PlatformLang", EFI_GLOBAL_VARIABLE, BlobOf("zh-CN"));
  const std::u16string markup = u"Please press any key to continue...";
  // The text stands between UEFI's marks for wide and narrow characters, 0xFFF1 and 0xFFF0, and
  // the label's text is expected to include both.
  const std::u16string translated = u"\uFFF1请按任意键继续…\uFFF0";

  char16_t text[5] = {};
  Call([&] { return Dialogs().PasswordDialog(0, 0, 5, text, &key, u"New"); });
  // Entries that do not match lead to a notice without buttons, the kind that shows the key
  // prompt.
  Type(u"abc\rabd\r\r");
  ASSERT_NE(Dialog(), nullptr) << "the notice of a mismatch has no buttons";
  EXPECT_EQ(TextOf(u"QuestionText"), HasForm() ? translated : markup);
  Press({u'x'});
  EXPECT_EQ(result, EFI_NOT_FOUND);
}

TEST(Dialogs, ANewPasswordIsAnnouncedToTheOemAndConfirmedInFull) {
  // Static, so that the hook can reach it without a capture. It outlives the test, hence the
  // clearing before use.
  static std::vector<bool> openings;
  openings.clear();
  const auto hook = [](bool opening) {
    openings.push_back(opening);
    return EFI_SUCCESS;
  };
  SetupBed setup{{.engine = {.OemTextInputDialogHook = hook}}};
  setup.EnterSetup();
  setup.Press({SCAN_DOWN, SCAN_DOWN});
  setup.Click(*setup.Row(u"Set Administrator Password").FindChild(u"OptionPrompt"));
  EXPECT_THAT(openings, ElementsAre(true));
  setup.Type(u"sesame42\rsesame42\r\r");
  // The hook hears of the end only when the entry is complete: true on opening, false after the
  // repeated password is confirmed.
  EXPECT_THAT(openings, ElementsAre(true, false));
  EXPECT_PICTURE(DialogPicture(setup), "success");
}

TEST(Dialogs, AQuestionHasSmallerTextOnALowScreen) {
  SetupBed setup{{.modes = {{800, 480}}}};
  EFI_INPUT_KEY key{};
  setup.Start([&] {
    return setup.Dialogs().ConfirmDialog(ConfirmKind::YesNoCancel, 0, 0, 0, &key, u"Sure?");
  });
  // The only mode is 480 lines high, and there the question's text must come out at size 16.
  EXPECT_EQ(setup.Find(u"DialogText").As<canvas::Label>()->FontSize(), 16);
}

TEST(Dialogs, AFormFollowsADialogThatCameFirst) {
  SetupBed setup;
  setup.Start([&] {
    // The engine keeps its window from one call to the next.
    TRY(browser::Browser().engines.AttachDisplayEngines({}));
    (void)setup.Dialogs().MessageBox(u"Notice", u"Before any form");
    return forms::RunSetup();
  });
  // Opaque black: only the notice is up, and no form has drawn at this point yet. Enter ends the
  // notice, the same call goes on to the setup utility, and the point then has the highlight
  // colour.
  EXPECT_EQ(setup.ColorAt({20, 340}), 0xFF000000);
  setup.Press({Enter});
  EXPECT_EQ(setup.ColorAt({20, 340}), Highlight);
}

}  // namespace
}  // namespace qyx::test
