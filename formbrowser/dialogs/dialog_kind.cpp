#include "formbrowser/dialogs/dialog_kind.h"

#include "formbrowser/browser.h"
#include "formbrowser/dialogs/browser_strings.h"

namespace qyx::browser {
namespace {

struct DialogKind {
  Pcd<bool> flag;
  EFI_STRING_ID title;
};

// The last that is set gives the title.
constexpr DialogKind TitledKinds[] = {
    {ConfirmationDialogFlag, Text::ConfirmationTitle},
    {WarningDialogFlag, Text::WarningTitle},
    {SuccessDialogFlag, Text::SuccessTitle},
    {FailureDialogFlag, Text::FailureTitle},
};
constexpr DialogKind UntitledKinds[] = {
    {ConfirmationDialogFlag, Text::PaddedConfirmationTitle},
    {WarningDialogFlag, Text::PaddedWarningTitle},
    {NoticeDialogFlag, Text::PaddedNoticeTitle},
};

std::span<const DialogKind> Kinds() {
  if (Browser().settings.dialogTitles)
    return TitledKinds;
  return UntitledKinds;
}

}  // namespace

bool IsFlagSet(const Pcd<bool>& flag) { return GetPcd(flag).ValueOr(false); }
void SetFlag(const Pcd<bool>& flag, bool value) { (void)SetPcd(flag, value); }

void MarkAsNotice() {
  if (Browser().settings.dialogTitles)
    SetFlag(ConfirmationDialogFlag);
  else if (!IsFlagSet(WarningDialogFlag))
    SetFlag(NoticeDialogFlag);
}

void MarkAsConfirmation() {
  if (!IsFlagSet(WarningDialogFlag))
    SetFlag(ConfirmationDialogFlag);
}

DialogStyle TakeDialogStyle() {
  DialogStyle style = DialogStyle::Plain;
  if (Browser().settings.dialogTitles)
    return style;
  if (IsFlagSet(ConfirmationDialogFlag) || IsFlagSet(NoticeDialogFlag))
    style = DialogStyle::Notice;
  if (IsFlagSet(WarningDialogFlag))
    style = DialogStyle::Warning;
  if (style != DialogStyle::Plain)
    SetFlag(DialogInUseFlag);
  if (IsFlagSet(DialogStyleFlag)) {
    SetFlag(DialogStyleFlag, false);
    style = DialogStyle::Custom;
  }
  return style;
}

EFI_STRING_ID TitleOfDialogKind() {
  EFI_STRING_ID title = 0;
  for (const DialogKind& kind : Kinds()) {
    if (IsFlagSet(kind.flag))
      title = kind.title;
  }
  return title;
}

void ClearDialogKind() {
  for (const DialogKind& kind : Kinds())
    SetFlag(kind.flag, false);
}

}  // namespace qyx::browser
