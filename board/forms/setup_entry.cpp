#include "board/forms/setup_entry.h"

#include "board/forms/pages.h"
#include "board/forms/password.h"
#include "board/forms/setup_strings.h"
#include "include/browser_dialog.h"
#include "include/browser_hooks.h"
#include "include/form_set_classes.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/protocol.h"

namespace qyx::forms {
namespace {

constexpr int PasswordAttempts = 3;

// The lists whose form set is of the setup utility's class.
Result<Vector<EFI_HII_HANDLE>> FindPages() {
  Vector<EFI_HII_HANDLE> pages;
  for (EFI_HII_HANDLE handle : TRY(ListHiiHandles(EFI_HII_PACKAGE_FORMS))) {
    const Bytes list = TRY(ExportHiiPackages(handle));
    const auto packages = TRY(SplitHiiPackages(list));
    const auto* forms = std::ranges::find(packages, EFI_HII_PACKAGE_FORMS, &HiiPackage::type);
    if (forms != packages.end() &&
        ReadAt<EFI_GUID>(forms->Body(), sizeof(EFI_IFR_FORM_SET)).ValueOr({}) ==
            SetupUtilityClassGuid)
      TRY(pages.Append(handle));
  }
  if (pages.empty())
    return EFI_NOT_FOUND;
  return pages;
}

// Any of the board's pages has the texts.
EFI_STATUS AskForPassword(EFI_HII_HANDLE page) {
  const auto* dialogs = TRY(LocateProtocol<BrowserDialogProtocol>());
  const String title = TRY(GetHiiString(page, string_id::EnterPassword));
  const String refusal = TRY(GetHiiString(page, string_id::WrongPassword));

  std::array<char16_t, MaximumPasswordLength + 1> text{};
  const ScopeExit wipe{[&] { Wipe(text.data(), sizeof text); }};
  for (int attempt = 0; attempt < PasswordAttempts; ++attempt) {
    EFI_INPUT_KEY key{};
    TRY(dialogs->StringDialog(0, 0, text.size(), text.data(), &key, title.CString()));
    if (key.UnicodeChar != CHAR_CARRIAGE_RETURN)
      break;
    if (IsPassword(ViewOf(text.data(), text.size())))
      return EFI_SUCCESS;
    (void)dialogs->ConfirmDialog(ConfirmKind::Ok, 0, 0, 0, &key, refusal.CString());
  }
  return EFI_ACCESS_DENIED;
}

}  // namespace

EFI_STATUS RunSetup() {
  const auto* browser = TRY(LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>());
  const auto pages = TRY(FindPages());

  // Setup is a boot option, so ready-to-boot has passed.
  EFI_HANDLE reentry = nullptr;
  TRY(InstallProtocol(reentry, UiReentryProtocol::Guid));
  const ScopeExit leave{[&] { (void)UninstallProtocol(reentry, UiReentryProtocol::Guid); }};

  // The boot manager gives a boot option five minutes, and a user may well take longer.
  (void)BootServices().SetWatchdogTimer(0, 0, 0, nullptr);

  if (HasPassword())
    TRY(AskForPassword(pages.front()));

  EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
  const EFI_STATUS status = browser->SendForm(browser, pages.data(), pages.size(),
                                              &SetupUtilityClassGuid, 0, nullptr, &request);
  if (request == EFI_BROWSER_ACTION_REQUEST_RESET)
    RuntimeServices().ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
  return status;
}

}  // namespace qyx::forms
