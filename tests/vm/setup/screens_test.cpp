// Opens the screens that the board's setup pages do not lead to, for screens_test.py, and checks
// the answers that the script gives there.
#include "board/forms/builder/ifr.h"
#include "board/forms/language.h"
#include "board/forms/setup_entry.h"
#include "board/forms/setup_strings.h"
#include "include/browser_dialog.h"
#include "include/browser_hooks.h"
#include "include/form_set_classes.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/protocol.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

namespace ifr = forms::ifr;
namespace text = forms::string_id;

constexpr size_t Chinese = 1;

EFI_STATUS ShowDialogsWithoutAForm() {
  const BrowserDialogProtocol& dialogs = *MUST(LocateProtocol<BrowserDialogProtocol>());
  EFI_INPUT_KEY key{};

  const char16_t* const options[] = {u"One", u"Two", u"Three"};
  uint32_t selection = 1;
  MUST(dialogs.OneOfDialog(3, 0, 0, &key, 0, u"Count", &selection, options));
  CheckEqual(selection, 2);

  uint64_t number = 0;
  MUST(dialogs.NumericDialog(u"From 100 to 200", 100, 200, 1, false, &number));
  CheckEqual(number, 150);

  std::array<char16_t, 8> password{};
  MUST(dialogs.PasswordDialog(0, 0, password.size(), password.data(), &key, u"New Password"));
  Check(ViewOf(password.data()) == u"abc");

  MUST(dialogs.ConfirmPageDialog(ConfirmKind::OkCancel, u"Clear the TPM", u"Go on?",
                                 u"All keys that it holds will be lost.", &key));
  CheckEqual(key.ScanCode, SCAN_ESC);

  // It has no answer, so its button counts as a cancel.
  CheckEqual(dialogs.MessageBox(u"Notice", u"First line\nSecond line"), EFI_NOT_READY);
  return EFI_SUCCESS;
}

EFI_STATUS ShowPavikMenu() {
  const forms::Fragment package =
      ifr::Package(ifr::FormSet(PavikMenuFormSetGuid)
                       .With(ifr::Form(1).With(ifr::Action({.prompt = text::Boot, .id = 1}),
                                               ifr::Action({.prompt = text::Exit, .id = 2}))));
  EFI_HII_HANDLE forms = MUST(
      AddHiiPackages(PavikMenuFormSetGuid, nullptr, {MUST(package.View()), forms::StringPackages}));
  const auto* browser = MUST(LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>());
  MUST(browser->SendForm(browser, &forms, 1, &PavikMenuFormSetGuid, 0, nullptr, nullptr));
  return RemoveHiiPackages(forms);
}

}  // namespace

EFI_STATUS RunChecks() {
  MUST(ShowDialogsWithoutAForm());
  MUST(ShowPavikMenu());
  MUST(forms::SelectLanguage(Chinese));
  return forms::RunSetup();
}

}  // namespace qyx::test
