#include "formbrowser/dialogs/status_popup.h"

#include "formbrowser/browser.h"
#include "formbrowser/dialogs/dialog_kind.h"
#include "formbrowser/dialogs/dialog_loop.h"
#include "formbrowser/waypoints.h"

namespace qyx::browser {
namespace {

Result<TextList> LinesOfEntryError(const PasswordDetails& details) {
  if (details.confirmationDiffers)
    return TextList::Of({Text::ConfirmationDiffers});
  TextList lines;
  if (details.passwordEmpty)
    TRY(lines.Append(Text::PasswordEmpty));
  if (details.confirmationEmpty)
    TRY(lines.Append(Text::ConfirmationEmpty));
  return lines;
}

Result<TextList> LinesOf(EFI_STATUS status) {
  const PasswordDetails& details = BrowserPasswordDetails();
  switch (status) {
    case EFI_SUCCESS:
      return TextList::Of({Text::ChangesSaved});
    case EFI_UNSUPPORTED:
      return TextList::Of({Text::InvalidPassword});
    case EFI_NOT_READY:
      return TextList::Of({Text::IncorrectPassword});
    case EFI_NOT_FOUND:
      return LinesOfEntryError(details);
    case EFI_ACCESS_DENIED:
      if (details.needsMaster)
        return TextList::Of({Text::OnlyMasterCanClear1, Text::OnlyMasterCanClear2});
      return TextList::Of({Text::OnlyAdministratorCanClear1, Text::OnlyAdministratorCanClear2});
    case EFI_ABORTED:
      return TextList::Of({Text::EnterEnoughCharacters});
    default:
      return TextList::Of({Text::PasswordsDiffer});
  }
}

struct Look {
  EFI_STRING_ID title;
  Pcd<bool> kind;
};

Look LookOf(EFI_STATUS status) {
  const bool success = status == EFI_SUCCESS;
  if (Browser().settings.dialogTitles) {
    return success ? Look{Text::SuccessTitle, SuccessDialogFlag}
                   : Look{Text::FailureTitle, FailureDialogFlag};
  }
  return success ? Look{Text::NoticeTitle, NoticeDialogFlag}
                 : Look{Text::SetupWarning, WarningDialogFlag};
}

EFI_STATUS Show(const Look& look, const char16_t* title, Texts lines, MessageButtons buttons) {
  const uint32_t flags =
      DialogFlag::Question | (Browser().settings.dialogTitles ? DialogFlag::Message : 0);
  SetFlag(look.kind);
  return ShowMessageDialog(flags, title, lines, buttons);
}

void FreeTexts(const StatusPopupData& data) {
  FreePool(data.title);
  for (uint32_t line = 0; data.lines != nullptr && line < data.lineCount; ++line)
    FreePool(data.lines[line]);
  FreePool(data.lines);
}

EFI_STATUS ShowThroughWaypoint(EFI_STATUS status, const Look& look, const String& title,
                               Texts lines, MessageButtons buttons) {
  StatusPopupData data{.shownStatus = status, .buttonCount = std::to_underlying(buttons)};
  const ScopeExit freeTexts{[&] { FreeTexts(data); }};
  data.title = TRY(title.Clone()).Release();
  data.lines = TRY(Vector<char16_t*>::WithSize(lines.size())).Release();
  for (const char16_t* line : lines) {
    data.lines[data.lineCount] = TRY(String::From(line)).Release();
    ++data.lineCount;
  }

  switch (Trigger(StatusPopupWaypoint, data)) {
    case WaypointStatus::SkipDefault:
      return EFI_SUCCESS;
    case WaypointStatus::TakeData:
      return Show(look, data.title, {data.lines, data.lines != nullptr ? data.lineCount : 0},
                  MessageButtons{data.buttonCount});
    default:
      return Show(look, title.CString(), lines, buttons);
  }
}

EFI_STATUS TryShowStatusPopup(EFI_STATUS status) {
  const BrowserSettings& settings = Browser().settings;
  const Look look = LookOf(status);
  const String title = TRY(GetBrowserText(look.title));
  const TextList lines = TRY(LinesOf(status));
  const MessageButtons buttons = settings.dialogTitles ? MessageButtons::None : MessageButtons::Ok;
  if (settings.waypoints.statusPopup)
    return ShowThroughWaypoint(status, look, title, lines, buttons);
  return Show(look, title.CString(), lines, buttons);
}

}  // namespace

void ShowStatusPopup(EFI_STATUS status) { (void)TryShowStatusPopup(status); }

}  // namespace qyx::browser
