#include "formbrowser/dialogs/dialog_protocol.h"

#include "formbrowser/browser.h"
#include "formbrowser/dialogs/dialog_kind.h"
#include "formbrowser/dialogs/dialog_loop.h"
#include "formbrowser/dialogs/status_popup.h"
#include "formbrowser/events/engine_session.h"
#include "platform/hardware/cpu.h"

namespace qyx::browser {
namespace {

constexpr EFI_INPUT_KEY EnterKey{SCAN_NULL, CHAR_CARRIAGE_RETURN};
constexpr EFI_INPUT_KEY EscapeKey{SCAN_ESC, CHAR_NULL};
constexpr EFI_INPUT_KEY YesKey{SCAN_NULL, u'Y'};
constexpr EFI_INPUT_KEY NoKey{SCAN_NULL, u'N'};

// The values of the buttons of a confirmation.
constexpr uint64_t Accept = 0;
constexpr uint64_t Refuse = 1;
constexpr uint64_t Cancel = 2;

constexpr uint32_t InputFlags = DialogFlag::FromProtocol | DialogFlag::Question;
// StringDialog hides what is typed too: its callers ask for a password with it.
constexpr uint32_t TextInputFlags = InputFlags | DialogFlag::Of(DialogType::Password);
constexpr const char16_t* EmptyTexts[] = {u"", u""};

void Report(EFI_INPUT_KEY* key, EFI_INPUT_KEY outcome) {
  if (key != nullptr)
    *key = outcome;
}

Result<TextList> ButtonsOf(ConfirmKind kind) {
  switch (kind) {
    case ConfirmKind::YesNo:
      return TextList::Of({Text::CapitalYes, Text::CapitalNo});
    case ConfirmKind::YesNoCancel:
      return TextList::Of({Text::CapitalYes, Text::CapitalNo, Text::CapitalCancel});
    case ConfirmKind::Ok:
      return TextList::Of({Text::CapitalOk});
    case ConfirmKind::OkCancel:
      return TextList::Of({Text::CapitalOk, Text::CapitalCancel});
    default:
      return EFI_UNSUPPORTED;
  }
}

// Gives the value of the button.
Result<uint64_t> Confirm(ConfirmKind kind, uint32_t flags, const char16_t* title, Texts lines) {
  const TextList buttons = TRY(ButtonsOf(kind));
  const HiiValue values[] = {DialogNumber(Accept),
                             DialogNumber(kind == ConfirmKind::OkCancel ? Cancel : Refuse),
                             DialogNumber(Cancel)};
  return HiiValueToUint64(*TRY(CreateDialog({.flags = DialogFlag::FromProtocol | flags,
                                             .title = title,
                                             .body = lines,
                                             .buttons = buttons,
                                             .buttonValues = values,
                                             .value = values[0]})));
}

EFI_STATUS EFIAPI ConfirmDialog(ConfirmKind kind, size_t, size_t, size_t, EFI_INPUT_KEY* key,
                                const char16_t* message, ...) {
  if (kind > ConfirmKind::WarningYesNoLetters)
    return EFI_UNSUPPORTED;
  if (message == nullptr)
    return EFI_INVALID_PARAMETER;
  const EngineSession session;
  TRY(session.Status());

  const bool letters = kind == ConfirmKind::WarningYesNoLetters;
  if (letters || kind == ConfirmKind::WarningYesNo) {
    if (!Browser().settings.dialogTitles)
      SetFlag(WarningDialogFlag);
    kind = ConfirmKind::YesNo;
  }
  if (kind == ConfirmKind::YesNo)
    MarkAsConfirmation();
  else if (kind == ConfirmKind::Ok)
    MarkAsNotice();

  const auto answer = Confirm(kind, DialogFlag::Question, nullptr, {&message, 1});
  if (answer.ValueOr(Cancel) == Accept)
    Report(key, letters ? YesKey : EnterKey);
  else
    Report(key, letters && answer.ValueOr(Cancel) == Refuse ? NoKey : EscapeKey);
  return answer.Status();
}

EFI_STATUS EFIAPI ConfirmPageDialog(ConfirmKind kind, const char16_t* title, const char16_t* line1,
                                    const char16_t* line2, EFI_INPUT_KEY* key) {
  if (kind > ConfirmKind::OkCancel)
    return EFI_UNSUPPORTED;
  const EngineSession session;
  TRY(session.Status());
  const char16_t* const lines[] = {line1 != nullptr ? line1 : u"", line2 != nullptr ? line2 : u""};
  const auto answer = Confirm(kind, DialogFlag::ConfirmPage, title, lines);
  Report(key, answer.ValueOr(Cancel) == Accept ? EnterKey : EscapeKey);
  return answer.Status();
}

EFI_STATUS EFIAPI HaltMessage(size_t, uint32_t count, const char16_t* title, ...) {
  const EngineSession session;
  TRY(session.Status());

  Vector<const char16_t*> lines;
  __builtin_ms_va_list arguments;
  __builtin_ms_va_start(arguments, title);
  for (uint32_t text = 1; text < count; ++text)
    (void)lines.Append(__builtin_va_arg(arguments, const char16_t*));
  __builtin_ms_va_end(arguments);
  (void)ShowMessageDialog(DialogFlag::Halt, title, lines, MessageButtons::None);

  std::optional<RaisedTpl> nothingElseRuns;
  if (IsFlagSet(HaltDialogFlag))
    nothingElseRuns.emplace(TPL_HIGH_LEVEL);
  Halt();
  return EFI_ABORTED;
}

EFI_STATUS EFIAPI MessageBox(const char16_t* title, const char16_t* text) {
  if (title == nullptr || text == nullptr)
    return EFI_INVALID_PARAMETER;
  const EngineSession session;
  TRY(session.Status());
  return ShowMessageDialog(DialogFlag::Help | DialogFlag::Message, title, {&text, 1},
                           MessageButtons::None);
}

EFI_STATUS EFIAPI NumericDialog(const char16_t* title, uint64_t minimum, uint64_t maximum,
                                uint64_t step, BOOLEAN hexadecimal, uint64_t* value) {
  if (title == nullptr || value == nullptr)
    return EFI_INVALID_PARAMETER;
  const EngineSession session;
  TRY(session.Status());

  const StatementDisplayRecord range{
      .flags = hexadecimal ? EFI_IFR_DISPLAY_UINT_HEX : EFI_IFR_DISPLAY_UINT_DEC,
      .minimum = minimum,
      .maximum = maximum,
      .step = step};
  const TextList buttons = TRY(ButtonsOf(ConfirmKind::YesNo));
  const auto buttonValues = AcceptAndRefuseValues();
  const auto answer = CreateDialog({.flags = InputFlags | DialogFlag::Of(DialogType::Numeric),
                                    .title = title,
                                    .inputs = {EmptyTexts, 1},
                                    .buttons = buttons,
                                    .buttonValues = buttonValues.data(),
                                    .value = DialogNumber(0),
                                    .statement = &range});
  if (!answer)
    return EFI_ABORTED;
  *value = (*answer)->value.u64;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI OneOfDialog(uint32_t count, size_t, size_t, EFI_INPUT_KEY* key, size_t,
                              const char16_t* title, uint32_t* selection,
                              const char16_t* const* options) {
  if (count == 0 || selection == nullptr || options == nullptr)
    return EFI_INVALID_PARAMETER;
  const EngineSession session;
  TRY(session.Status());

  Vector<HiiValue> values;
  for (uint32_t option = 0; option < count; ++option)
    TRY(values.Append(DialogNumber(option)));
  const auto answer = CreateDialog({.flags = DialogFlag::FromProtocol | DialogFlag::SelectableBody |
                                             DialogFlag::Of(DialogType::OneOf),
                                    .title = title,
                                    .body = {options, count},
                                    .optionValues = values.data(),
                                    .value = values[*selection < count ? *selection : 0]});
  const uint64_t chosen = answer ? HiiValueToUint64(**answer) : count;
  if (chosen < count)
    *selection = static_cast<uint32_t>(chosen);
  Report(key, chosen < count ? EnterKey : EscapeKey);
  return EFI_SUCCESS;
}

// The engine learns the longest text that it may accept from the length of the value's buffer.
Result<ReceivedValue> EmptyTextValue(uint32_t maxLength) {
  constexpr uint32_t LongestValue = UINT16_MAX / sizeof(char16_t);
  const size_t size = std::min(maxLength, LongestValue) * sizeof(char16_t);
  return ReceivedValue::FromBytes(EFI_IFR_TYPE_STRING, TRY(Bytes::WithSize(size)));
}

void CopyOut(StringView text, std::span<char16_t> buffer) {
  std::ranges::fill(buffer, u'\0');
  text.copy(buffer.data(), buffer.size() - 1);
}

EFI_STATUS EFIAPI StringDialog(size_t, size_t, uint32_t maxLength, char16_t* buffer,
                               EFI_INPUT_KEY* key, const char16_t* title) {
  if (maxLength == 0 || buffer == nullptr)
    return EFI_SUCCESS;
  const EngineSession session;
  TRY(session.Status());

  const auto empty = TRY(EmptyTextValue(maxLength));
  const auto answer = CreateDialog({.flags = TextInputFlags,
                                    .title = title,
                                    .body = {EmptyTexts, 1},
                                    .inputs = {EmptyTexts, 1},
                                    .value = *empty});
  if (!answer && answer.Status() != Cancelled)
    return answer.Status();
  const std::optional<StringView> text = answer ? answer->Text() : std::nullopt;
  if (text)
    CopyOut(*text, {buffer, maxLength});
  Report(key, text ? EnterKey : EscapeKey);
  return EFI_SUCCESS;
}

EFI_STATUS AskForNewPassword(std::span<char16_t> buffer, const char16_t* title,
                             EFI_INPUT_KEY* key) {
  const BrowserSettings& settings = Browser().settings;
  const TextList labels = TRY(TextList::Of({Text::EnterNewPassword, Text::ConfirmNewPassword}));
  const auto empty = TRY(EmptyTextValue(static_cast<uint32_t>(buffer.size())));
  const Dialog dialog{.flags = TextInputFlags,
                      .title = title,
                      .body = labels,
                      .inputs = EmptyTexts,
                      .value = *empty};
  const auto answer = TRY(settings.dialogTitles ? CreateInputDialog(dialog) : CreateDialog(dialog));

  const StringView password = answer.Text(0).value_or(u"");
  const StringView confirmation = answer.Text(1).value_or(u"");
  PasswordDetails& details = BrowserPasswordDetails();
  details.passwordEmpty = password.empty();
  details.confirmationEmpty = confirmation.empty();
  details.confirmationDiffers = !details.HasError() && password != confirmation;
  CopyOut(password, buffer);
  Report(key, EnterKey);
  if (details.HasError())
    return EFI_NOT_FOUND;
  return password.size() < settings.minimumPasswordLength ? EFI_ABORTED : EFI_SUCCESS;
}

EFI_STATUS EFIAPI PasswordDialog(size_t, size_t, uint32_t maxLength, char16_t* buffer,
                                 EFI_INPUT_KEY* key, const char16_t* title) {
  PasswordDetails& details = BrowserPasswordDetails();
  details = {.needsMaster = details.needsMaster};
  if (maxLength == 0 || buffer == nullptr)
    return EFI_SUCCESS;
  const EngineSession session;
  TRY(session.Status());

  const EFI_STATUS status = AskForNewPassword({buffer, maxLength}, title, key);
  if (status == Cancelled)
    Report(key, EscapeKey);
  else if (Failed(status))
    ShowStatusPopup(status);
  return status;
}

}  // namespace

BrowserDialogProtocol MakeBrowserDialog() {
  return {ConfirmDialog, StringDialog,  OneOfDialog,       HaltMessage,
          MessageBox,    NumericDialog, ConfirmPageDialog, PasswordDialog};
}

}  // namespace qyx::browser
