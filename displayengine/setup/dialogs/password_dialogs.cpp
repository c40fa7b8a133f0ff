#include "displayengine/setup/dialogs/password_dialogs.h"

#include "displayengine/browser/browser_events.h"
#include "displayengine/setup/part.h"
#include "displayengine/setup/templates.h"

namespace qyx::canvas {
namespace {

// A dialog with fewer fields shows the last ones.
constexpr size_t MaxFields = 3;
constexpr std::array<StringView, MaxFields> EditNames = {u"OldPasswordText", u"NewPasswordText",
                                                         u"ConfirmNewPasswordText"};
constexpr std::array<StringView, MaxFields> LabelNames = {u"OldPasswordLabel", u"NewPasswordLabel",
                                                          u"ConfirmNewPasswordLabel"};

constexpr StringView SingleEdit = u"ConfirmPasswordInput";

// The value's buffer must hold the text and its terminator.
void LimitLength(const Part& edit, const HiiValue& value) {
  const size_t room = value.bufferLen / sizeof(char16_t);
  std::array<char16_t, 8> buffer;
  // To an edit, a length of 0 would be no limit.
  if (room > 1)
    edit.Set(u"maxlength", FormatTo(buffer, u"%d", room - 1));
  else
    edit.Set(u"readonly", u"true");
}

}  // namespace

PasswordDialog::PasswordDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow)
    : SetupDialog(PasswordDialogMarkup, std::move(request), mainWindow) {}

std::span<const StringView> PasswordDialog::Edits() const {
  return std::span{EditNames}.last(std::clamp<size_t>(Request().inputCount, 1, MaxFields));
}

void PasswordDialog::Fill() {
  const std::span<const StringView> edits = Edits();
  const std::span<const StringView> labels = std::span{LabelNames}.last(edits.size());
  if (edits.size() < 3)
    HideParts(*this, {u"OldPassword", u"OldPasswordSeperator"});
  if (edits.size() < 2)
    HideParts(*this, {u"NewPassword", u"NewPasswordSeperator"});
  for (size_t field = 0; field < edits.size(); ++field) {
    LimitLength({*this, edits[field]}, Request().value.Value());
    const Part label{*this, labels[field]};
    if (field < Request().body.size())
      label.SetText(Request().body[field]);
  }
  ShowTitle();
  NameButtons();
  Center();
  Part{*this, edits.front()}.Focus();
  WatchKeyboard();
}

void PasswordDialog::OnControlUsed(Control& sender) {
  const std::span<const StringView> edits = Edits();
  if (const auto edit = std::ranges::find(edits, sender.Name()); edit != edits.end())
    Part{*this, edit + 1 != edits.end() ? edit[1] : u"Ok"}.Focus();
  else if (sender.Name() == u"Ok")
    (void)AnswerWithTexts(edits);
  else
    SendCloseDialogEvent();
}

PasswordConfirmDialog::PasswordConfirmDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow)
    : SetupDialog(PasswordPromptMarkup, std::move(request), mainWindow) {}

void PasswordConfirmDialog::Fill() {
  for (const StringView name : {u"DialogText", u"ConfirmNewPasswordLabel"})
    Part{*this, name}.SetText(Request().title);
  const Part edit{*this, SingleEdit};
  LimitLength(edit, Request().value.Value());
  Center();
  edit.Focus();
}

void PasswordConfirmDialog::OnControlUsed(Control& /*sender*/) {
  (void)AnswerWithTexts({&SingleEdit, 1});
}

}  // namespace qyx::canvas
