#include "displayengine/setup/dialogs/setup_dialog.h"

#include "displayengine/browser/browser_events.h"
#include "displayengine/setup/part.h"
#include "displayengine/setup/window/panel_placement.h"
#include "displayengine/toolkit/controls/button.h"
#include "displayengine/toolkit/drawing/color_text.h"
#include "displayengine/toolkit/drawing/theme.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "displayengine/toolkit/markup/markup_loader.h"
#include "include/setup_pointer.h"
#include "platform/runtime/protocol.h"

namespace qyx::canvas {
namespace {

constexpr uintptr_t KeyboardTimer = 0;
constexpr uint32_t KeyboardPollMilliseconds = 1;

// The help is brighter while the keys scroll it.
void FocusTextColour(Control& scrollView, uint32_t add, uint32_t remove) {
  if ((add & ControlState::Focused) != 0)
    Part{scrollView, u"DialogText"}.Set(u"textcolor", ColorText{palette::Inverted});
  else if ((remove & ControlState::Focused) != 0)
    Part{scrollView, u"DialogText"}.Set(u"textcolor", ColorText{palette::InvertedDim});
}

bool IsButtonHeld() {
  Control* focused = FocusedControl();
  return focused != nullptr && focused->As<Button>() && focused->HasState(ControlState::Pressed);
}

}  // namespace

bool SetupDialog::DialogProc(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case msg::DialogCreated:
      // A press beside the controls leaves the focus where it is.
      SetFocusable(false);
      Fill();
      return true;
    case msg::HotKey:
      if (KeyOfHotKey(lParam) == key::Escape)
        OnEscape();
      else
        OnHotKey(KeyOfHotKey(lParam));
      return true;
    case msg::ValueAccepted:
    case msg::Clicked:
      OnControlUsed(SenderOf(wParam));
      return true;
    case msg::Timer:
      PollKeyboardForTitle();
      return true;
    default:
      return false;
  }
}

void SetupDialog::OnEscape() { SendCloseDialogEvent(); }

// --- Filling

void SetupDialog::ShowTitle(TitleSource source) const {
  const bool hasPrompt = request_.question && request_.question->prompt.data() != nullptr;
  const bool usesPrompt =
      hasPrompt && (source == TitleSource::Prompt ||
                    (source == TitleSource::RequestOrPrompt && request_.title.data() == nullptr));
  if (usesPrompt)
    Part{*this, u"DialogTitle"}.SetText(request_.question->prompt);
  else if (source != TitleSource::Prompt && request_.title.data() != nullptr)
    Part{*this, u"DialogTitle"}.SetText(request_.title);
}

void SetupDialog::FillQuestionFrame(Template content, TitleSource title) {
  ShowTitle(title);
  if (const EFI_IMAGE_INPUT* image = CurrentPageImage())
    Part{*this, u"DialogImage"}.SetImage(image).Show();
  if (request_.question)
    Part{*this, u"DialogText"}.SetText(request_.question->help);
  if (Control* scrollView = FindControl(u"DialogTextScrollView"))
    scrollView->stateHook = FocusTextColour;
  if (Control* area = FindControl(u"Content"))
    LoadMarkup(content, *area);
}

void SetupDialog::NameButtons() const {
  if (request_.buttons.size() != 2)
    return;
  Part{*this, u"Ok"}.SetText(request_.buttons[0]);
  Part{*this, u"Cancel"}.SetText(request_.buttons[1]);
}

void SetupDialog::WatchKeyboard() {
  WindowManager().SetTimer(GetWindow(), KeyboardTimer, KeyboardPollMilliseconds, nullptr);
}

void SetupDialog::PollKeyboardForTitle() {
  auto* pointer = FindProtocol<SetupPointerProtocol>();
  KeyboardAttributes keyboard{};
  // A button must not move away under the finger.
  if (pointer != nullptr && Succeeded(pointer->GetKeyboardAttributes(pointer, &keyboard)) &&
      !IsButtonHeld())
    Part{*this, u"TitleLayout"}.SetVisible(!keyboard.visible);
}

// --- Placing

Size SetupDialog::DesiredSize() const {
  const Rect room = mainWindow_.ScreenRect();
  return Children().empty() ? Size{}
                            : Children().front()->MeasureDesiredSize({room.Width(), room.Height()});
}

void SetupDialog::MoveTo(const Rect& rect) {
  const Rect room = mainWindow_.ScreenRect();
  const int32_t x = std::max(std::min(rect.left, room.right - rect.Width()), room.left);
  const int32_t y = std::max(std::min(rect.top, room.bottom - rect.Height()), room.top);
  WindowManager().SetWindowPos(GetWindow(), nullptr, x, y, rect.Width(), rect.Height(), 0);
}

void SetupDialog::Center() { MoveTo(CenteredIn(mainWindow_.ScreenRect(), DesiredSize())); }

// --- Answering

EFI_STATUS SetupDialog::Answer(const HiiValue& value, uint32_t pageId, uint16_t questionId) {
  if (value.type == EFI_IFR_TYPE_BUFFER && value.buffer != nullptr)
    return AnswerWithBytes(value.type, TRY(Bytes::From({value.buffer, value.bufferLen})));
  // The browser would take over a buffer, and this one is not ours to give.
  HiiValue answer = value;
  answer.buffer = nullptr;
  return SendChangeValueEvent(pageId, questionId, answer);
}

EFI_STATUS SetupDialog::AnswerWithBytes(uint8_t type, Bytes bytes) {
  const ScopeExit wipe{[&bytes] { bytes.Wipe(); }};
  if (bytes.size() > UINT16_MAX)
    return EFI_BAD_BUFFER_SIZE;
  TRY(SendChangeValueEvent(
      0, 0,
      {.type = type, .buffer = bytes.data(), .bufferLen = static_cast<uint16_t>(bytes.size())}));
  (void)bytes.Release();
  return EFI_SUCCESS;
}

EFI_STATUS SetupDialog::AnswerWithTexts(std::span<const StringView> editNames) const {
  size_t size = 0;
  for (const StringView name : editNames) {
    const auto* edit = FindChild<Label>(name);
    if (edit == nullptr)
      return EFI_NOT_FOUND;
    size += (edit->Text().size() + 1) * sizeof(char16_t);
  }
  // One block of the final size, so that no part of a password is left in a freed one.
  Bytes bytes = TRY(Bytes::WithSize(size));
  uint8_t* next = bytes.data();
  for (const StringView name : editNames)
    next =
        std::ranges::copy(ContentOf(FindChild<Label>(name)->Text()), next).out + sizeof(char16_t);
  return AnswerWithBytes(EFI_IFR_TYPE_STRING, std::move(bytes));
}

}  // namespace qyx::canvas
