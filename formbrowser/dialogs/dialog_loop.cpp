#include "formbrowser/dialogs/dialog_loop.h"

#include "formbrowser/browser.h"
#include "formbrowser/dialogs/dialog_kind.h"
#include "formbrowser/events/event_pump.h"
#include "include/browser_hooks.h"
#include "platform/runtime/protocol.h"

namespace qyx::browser {
namespace {

bool ExchangeModalState(bool state) {
  BOOLEAN exchanged = state;
  if (auto* toggle = FindProtocol<ModalToggleProtocol>())
    (void)toggle->Exchange(toggle, &exchanged);
  return exchanged != 0;
}

bool CanBeShown(const Dialog& dialog) {
  const bool hasContent = !dialog.body.empty() || !dialog.inputs.empty() || !dialog.buttons.empty();
  const bool hasOutcome = (dialog.flags & DialogFlag::Message) != 0 ||
                          dialog.optionValues != nullptr || dialog.buttonValues != nullptr ||
                          dialog.value.bufferLen != 0;
  return hasContent && hasOutcome;
}

Result<OpenDialogEvent> MakeOpenEvent(const Dialog& dialog, const char16_t* title) {
  if (!CanBeShown(dialog))
    return EFI_INVALID_PARAMETER;
  auto event = MakeEvent<OpenDialogEvent>(DISPLAY_EVENT_OPEN_DIALOG);
  event.request = {.signature = DialogRequest::ValidSignature,
                   .flags = dialog.flags,
                   .style = TakeDialogStyle(),
                   .title = title,
                   .bodyCount = static_cast<uint32_t>(dialog.body.size()),
                   .inputCount = static_cast<uint32_t>(dialog.inputs.size()),
                   .buttonCount = static_cast<uint32_t>(dialog.buttons.size()),
                   .body = dialog.body.data(),
                   .inputs = dialog.inputs.data(),
                   .buttons = dialog.buttons.data(),
                   .optionValues = dialog.optionValues,
                   .buttonValues = dialog.buttonValues,
                   .value = dialog.value,
                   .statement = dialog.statement};
  return event;
}

void CloseDialog() {
  if (!Browser().settings.dialogTitles)
    SetFlag(DialogInUseFlag, false);
  (void)Browser().engines.BroadcastToEngines(MakeEvent(DISPLAY_EVENT_CLOSE_DIALOG, NoEngine));
}

// Gives the outcome of the dialog, if this event ends it.
std::optional<Result<ReceivedValue>> DispatchDialogEvent(QueuedEvent& event) {
  switch (event.Header().type) {
    case DISPLAY_EVENT_CLOSE_DIALOG:
      CloseDialog();
      return Result<ReceivedValue>{Cancelled};
    case DISPLAY_EVENT_CHANGE_VALUE:
      CloseDialog();
      return Result<ReceivedValue>{event.TakeValue()};
    case DISPLAY_EVENT_REFRESH_QUESTION:
    case DISPLAY_EVENT_OPEN_DIALOG:
    case DISPLAY_EVENT_RELAY_1003:
      (void)Browser().engines.BroadcastToEngines(event.Header());
      break;
    case DISPLAY_EVENT_KEY:
      // A modifier on its own has no key.
      if (event.As<KeyEvent>().key.Key != EFI_INPUT_KEY{})
        DeliverInputEvent(event);
      break;
    default:
      DeliverInputEvent(event);
      break;
  }
  return std::nullopt;
}

Result<TextList> PrepareButtons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::None:
      return TextList{};
    case MessageButtons::Ok:
      MarkAsNotice();
      return TextList::Of({Text::Ok});
    case MessageButtons::YesNo:
      MarkAsConfirmation();
      return TextList::Of({Text::Yes, Text::No});
    case MessageButtons::YesNoCancel:
      return TextList::Of({Text::Yes, Text::No, Text::Cancel});
  }
  return EFI_INVALID_PARAMETER;
}

}  // namespace

Result<ReceivedValue> CreateDialog(const Dialog& dialog) {
  // Also after a failure, or the next dialog would get this one's title.
  const ScopeExit clearKind{ClearDialogKind};

  // An engine may keep the request that is inside the event until the dialog is closed.
  const EFI_STRING_ID kindTitle = TitleOfDialogKind();
  const String title = kindTitle != 0 ? TRY(GetBrowserText(kindTitle)) : String{};
  const auto opening = TRY(MakeOpenEvent(dialog, kindTitle != 0 ? title.CString() : dialog.title));
  (void)Browser().engines.BroadcastToEngines(opening.header);

  const ModalStateOff modalStateOff;
  if (IsFlagSet(HaltDialogFlag))
    return Cancelled;
  for (bool first = true;;) {
    auto event = WaitNextDisplayEvent();
    if (!event)
      continue;
    if (auto outcome = DispatchDialogEvent(*event))
      return *std::move(outcome);
    if (std::exchange(first, false))
      ClearDialogKind();
  }
}

Result<ReceivedValue> CreateInputDialog(Dialog dialog) {
  const TextList buttons = TRY(TextList::Of({Text::Yes, Text::No}));
  const auto buttonValues = AcceptAndRefuseValues();
  dialog.flags |= DialogFlag::Question;
  dialog.buttons = buttons;
  dialog.buttonValues = buttonValues.data();
  return CreateDialog(dialog);
}

HiiValue DialogNumber(uint64_t number) {
  HiiValue value = MakeUint64(number);
  value.bufferLen = sizeof number;
  return value;
}

std::array<HiiValue, 2> AcceptAndRefuseValues() {
  std::array values{MakeBoolean(true), MakeBoolean(false)};
  for (HiiValue& value : values)
    value.bufferLen = sizeof(BOOLEAN);
  return values;
}

EFI_STATUS ShowMessageDialog(uint32_t flags, const char16_t* title, Texts lines,
                             MessageButtons buttons) {
  const TextList buttonTexts = TRY(PrepareButtons(buttons));
  const HiiValue values[] = {DialogNumber(0), DialogNumber(1), DialogNumber(2)};
  const auto answer =
      TRY(CreateDialog({.flags = flags,
                        .title = title,
                        .body = lines,
                        .buttons = buttonTexts,
                        .buttonValues = buttons != MessageButtons::None ? values : nullptr,
                        .value = values[0]}));
  return HiiValueToUint64(*answer) == 0 ? EFI_SUCCESS : Cancelled;
}

ModalStateOff::ModalStateOff() : previous_(ExchangeModalState(false)) {}
ModalStateOff::~ModalStateOff() { ExchangeModalState(previous_); }

}  // namespace qyx::browser
