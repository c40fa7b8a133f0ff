#include "displayengine/setup/dialogs/dialog_manager.h"

#include "displayengine/browser/browser_events.h"
#include "displayengine/setup/dialogs/dialog_choice.h"
#include "displayengine/setup/dialogs/tab_order.h"
#include "displayengine/setup/engine_context.h"
#include "displayengine/toolkit/controls/edit.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "displayengine/toolkit/toolkit.h"
#include "include/browser_pcds.h"
#include "include/speaker.h"
#include "platform/runtime/protocol.h"

namespace qyx::canvas {
namespace {

void SpeakerBeep() {
  constexpr uint16_t Hertz = 1000;
  constexpr size_t Microseconds = 100'000;
  constexpr size_t PauseMicroseconds = 20'000;
  if (auto* speaker = FindProtocol<SpeakerProtocol>()) {
    (void)speaker->SetFrequency(speaker, Hertz);
    (void)speaker->Beep(speaker, 1, Microseconds, PauseMicroseconds);
  }
}

// The platform may refuse keys in a password field.
bool IsRefused(const EFI_KEY_DATA& key) {
  Control* focused = FocusedControl();
  if (!Toolkit().editKeyHook || focused == nullptr || focused->As<UiEdit>() == nullptr)
    return false;
  auto* hook = FindProtocol<EditKeyHookProtocol>();
  if (hook == nullptr)
    return false;
  hook->key = key;
  return !hook->AcceptsKey(hook);
}

void EnableBackground(DisplayEngine& mainWindow, bool enable) {
  WindowManagerProtocol& windows = WindowManager();
  windows.EnableWindow(mainWindow.GetWindow(), enable);
  windows.EnableWindow(windows.GetDesktopWindow(), enable);
}

}  // namespace

EFI_STATUS DialogManager::Open(const DialogRequest& request, DisplayEngine& mainWindow) {
  if (IsOpen())
    return EFI_ALREADY_STARTED;
  EnableBackground(mainWindow, false);
  dialog_ = CreateDialogWindow(request, mainWindow).ValueOr(nullptr);
  if (dialog_ == nullptr) {
    SendCloseDialogEvent();
    return EFI_SUCCESS;
  }
  isHaltMessage_ = request.flags == DialogFlag::Halt;
  closesOnClickOutside_ = ClosesOnClickOutside(request);
  GiveEscapeTo(DialogWindow());
  WindowManager().SendMessage(DialogWindow(), msg::DialogCreated, 0, 0);
  SetPasswordEntry(request.Type() == DialogType::Password);
  return EFI_SUCCESS;
}

void DialogManager::Close(DisplayEngine& mainWindow) {
  if (!isHaltMessage_)
    DestroyDialog();
  EnableBackground(mainWindow, true);
  mainWindow.Focus();
  mainWindow.RegisterEscHotKey();
}

void DialogManager::Abandon() {
  // The browser would wait for ever for an answer.
  if (IsOpen() && !isHaltMessage_ && !GetPcd(HaltDialogFlag).ValueOr(false))
    SendCloseDialogEvent();
  DestroyDialog();
}

void DialogManager::DestroyDialog() {
  if (IsOpen())
    WindowManager().DestroyWindow(std::exchange(dialog_, nullptr)->GetWindow());
  isHaltMessage_ = false;
  SetPasswordEntry(false);
}

void DialogManager::SetPasswordEntry(bool open) {
  if (std::exchange(Toolkit().editKeyHook, open) != open)
    (void)BuildSettings().OemTextInputDialogHook(open);
}

void DialogManager::OnKey(const EFI_KEY_DATA& key) const {
  if (IsRefused(key))
    SpeakerBeep();
  else
    (void)WindowManager().KeyInput(&key);
}

bool DialogManager::IsClickOutsideDialog(const EFI_ABSOLUTE_POINTER_STATE& state) const {
  const Point point{static_cast<int32_t>(state.CurrentX), static_cast<int32_t>(state.CurrentY)};
  return IsOpen() && closesOnClickOutside_ && state.ActiveButtons != 0 &&
         WindowManager().GetCapture() == nullptr && !PtInRect(dialog_->ScreenRect(), point);
}

bool DialogManager::DialogKeyFilter(const MessageRecord& record) const {
  if (!IsOpen() || record.message != msg::KeyDown || record.wParam != key::Tab)
    return false;
  WindowManagerProtocol& windows = WindowManager();
  Control* focused = GetControlRecord(record.window);
  if (focused == nullptr || (focused != dialog_ && !windows.IsChild(DialogWindow(), record.window)))
    return false;
  const LResult wishes = windows.SendMessage(record.window, msg::GetDialogCode, record.wParam,
                                             static_cast<LParam>(AddressOf(&record)));
  if ((wishes & (DialogCodeWantsTab | DialogCodeWantsAllKeys)) != 0)
    return false;

  Control* next = NextByTabOrder(*dialog_, *focused);
  if (next == nullptr)
    next = NextTabStop(*dialog_, *focused);
  if (next != nullptr)
    next->Focus();
  return next != nullptr;
}

}  // namespace qyx::canvas
