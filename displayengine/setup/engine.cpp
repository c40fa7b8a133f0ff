#include "displayengine/setup/engine.h"

#include "displayengine/browser/browser_events.h"
#include "displayengine/browser/hot_key_matching.h"
#include "displayengine/setup/cursor.h"
#include "displayengine/setup/engine_context.h"
#include "displayengine/setup/messages.h"
#include "displayengine/setup/window/hot_key_actions.h"
#include "displayengine/setup/window/main_window.h"
#include "displayengine/toolkit/drawing/theme.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "displayengine/toolkit/toolkit.h"
#include "platform/runtime/event.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::canvas {
namespace {

// The window manager's timers run only while the engine pumps its messages, so the browser is asked
// to call again and again.
constexpr uint32_t TickTimer = 0;
constexpr uint64_t TickInterval = TimerMilliseconds(1);

// The browser's number for this engine. EFI_NOT_FOUND while it has no console.
Result<int32_t> EngineNumber() {
  BrowserServiceProtocol& browser = Browser();
  uint32_t count = 0;
  uint32_t* numbers = nullptr;
  TRY(browser.GetEngineIds(&browser, &count, &numbers));
  for (const uint32_t id : Vector<uint32_t>::Adopt(numbers, count)) {
    const auto number = static_cast<int32_t>(id);
    BrowserConsoleDevice* devices = nullptr;
    if (Failed(browser.GetConsoleDevices(&browser, number, &count, &devices)))
      continue;
    const auto consoles = Vector<BrowserConsoleDevice>::Adopt(devices, count);
    if (std::ranges::find(consoles, EngineIdGuid, &BrowserConsoleDevice::engineId) !=
        consoles.end())
      return number;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS StartEngineTick() {
  auto tick = MakeEvent<TimerEvent>(DISPLAY_EVENT_TIMER, TRY(EngineNumber()));
  tick.interval = TickInterval;
  tick.timerId = TickTimer;
  return Browser().RegisterTimer(&Browser(), &tick.header, tick.interval);
}

bool IsTick(const DisplayEvent& event) {
  const auto* timer = event.type == DISPLAY_EVENT_TIMER ? EventAs<TimerEvent>(event) : nullptr;
  return timer != nullptr && timer->timerId == TickTimer;
}

// The window manager knows no modifiers, and would take Shift+F5 for F5.
bool IsModifiedSpecialKey(const EFI_KEY_DATA& key) {
  const uint32_t state = key.KeyState.KeyShiftState;
  return key.Key.ScanCode != SCAN_NULL && key.Key.UnicodeChar == CHAR_NULL &&
         (state & EFI_SHIFT_STATE_VALID) != 0 && state != EFI_SHIFT_STATE_VALID;
}

// A click of the right button stands for Escape.
bool IsEscapeClick(const MessageRecord& record) {
  return record.message == msg::RightButtonUp && WindowManager().GetCapture() == nullptr;
}

bool TakeMessage(MessageRecord& record) {
  return WindowManager().PeekMessage(&record, nullptr, 0, 0, PeekMode::Remove);
}

}  // namespace

Engine::Engine(const Settings& settings)
    : DisplayEngineProtocol{.size = sizeof(DisplayEngineProtocol),
                            .id = EngineIdGuid,
                            .CheckParameters = Thunk<&Engine::CheckParameters>,
                            .AttachConsole = Thunk<&Engine::AttachConsole>,
                            .DetachConsole = Thunk<&Engine::DetachConsole>,
                            .SupportsConsole = Thunk<&Engine::SupportsConsole>,
                            .Notify = Thunk<&Engine::Notify>},
      settings_(settings) {}

EFI_STATUS Engine::Start() {
  BrowserServiceProtocol& browser = *TRY(LocateProtocol<BrowserServiceProtocol>());
  TRY(StartToolkit());
  SetMenuStyleFixed(settings_.menuStyleFixed);
  TRY(StartOnce<EngineContext>(settings_, browser));
  EFI_HANDLE handle = ImageHandle();
  return InstallProtocol<DisplayEngineProtocol>(handle, *this);
}

// --- Consoles

EFI_STATUS Engine::CheckParameters(const BrowserConsoleDevice* console) {
  return console != nullptr ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

EFI_STATUS Engine::SupportsConsole(const BrowserConsoleDevice* console) {
  TRY(CheckParameters(console));
  return FindProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>(console->handle) != nullptr ? EFI_SUCCESS
                                                                                : EFI_UNSUPPORTED;
}

EFI_STATUS Engine::AttachConsole(const BrowserConsoleDevice* console) {
  TRY(CheckParameters(console));
  return consoles_.Attach(*console);
}

EFI_STATUS Engine::DetachConsole(const BrowserConsoleDevice* console) {
  TRY(CheckParameters(console));
  TRY(consoles_.Detach(*console));
  if (consoles_.empty())
    CloseWindows();
  return EFI_SUCCESS;
}

void Engine::CloseWindows() {
  dialogs_.Abandon();
  DisplayEngineProtocol::Notify = Thunk<&Engine::Notify>;
  developerKeys_.Reset();
  if (mainWindow_ != nullptr) {
    WindowManager().DestroyWindow(std::exchange(mainWindow_, nullptr)->GetWindow());
    for (MessageRecord record{}; TakeMessage(record);) {
    }
  }
  WindowManager().Shutdown();
}

// --- Events

EFI_STATUS Engine::Notify(const DisplayEvent* event) {
  if (event == nullptr)
    return EFI_INVALID_PARAMETER;
  if (event->type == DISPLAY_EVENT_SHOW_FORM || event->type == DISPLAY_EVENT_OPEN_DIALOG)
    ShowMainWindow();
  if (mainWindow_ == nullptr) {
    // Without memory for a window, the browser must not wait for an answer.
    if (event->type == DISPLAY_EVENT_OPEN_DIALOG)
      SendCloseDialogEvent();
    return EFI_NOT_READY;
  }
  const EFI_STATUS status = OnEvent(*event);
  PumpMessages(Pump::Main);
  return status;
}

EFI_STATUS Engine::OnEvent(const DisplayEvent& event) {
  switch (event.type) {
    case DISPLAY_EVENT_KEY:
      if (const auto* key = EventAs<KeyEvent>(event))
        return OnKey(key->key);
      break;
    case DISPLAY_EVENT_ABS_POINTER:
      if (const auto* pointer = EventAs<AbsolutePointerEvent>(event))
        OnPointer(pointer->state);
      break;
    case DISPLAY_EVENT_TIMER:
      if (IsTick(event)) {
        (void)StartEngineTick();
        developerKeys_.OnTick(*mainWindow_);
      }
      break;
    case DISPLAY_EVENT_REFRESH_FORM:
      MarkPageImageChanged();
      SendToMainWindow(msg::RefreshPanels);
      (void)StartEngineTick();
      break;
    case DISPLAY_EVENT_REFRESH_QUESTION:
      SendToMainWindow(msg::StatementChanged, &event);
      break;
    case DISPLAY_EVENT_SELECT_QUESTION:
      SendToMainWindow(msg::QuestionSelected);
      break;
    case DISPLAY_EVENT_OPEN_DIALOG:
      WindowManager().ReleaseCapture();
      DisplayEngineProtocol::Notify = Thunk<&Engine::NotifyWhileDialog>;
      (void)NotifyWhileDialog(&event);
      break;
    default:
      break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS Engine::NotifyWhileDialog(const DisplayEvent* event) {
  if (event == nullptr)
    return EFI_INVALID_PARAMETER;
  EFI_STATUS status = EFI_SUCCESS;
  switch (event->type) {
    case DISPLAY_EVENT_KEY:
      if (const auto* key = EventAs<KeyEvent>(*event))
        dialogs_.OnKey(key->key);
      break;
    case DISPLAY_EVENT_ABS_POINTER:
      if (const auto* pointer = EventAs<AbsolutePointerEvent>(*event))
        OnPointer(pointer->state);
      break;
    case DISPLAY_EVENT_TIMER:
      if (IsTick(*event))
        (void)StartEngineTick();
      break;
    case DISPLAY_EVENT_OPEN_DIALOG:
      if (const auto* open = EventAs<OpenDialogEvent>(*event))
        status = dialogs_.Open(open->request, *mainWindow_);
      break;
    case DISPLAY_EVENT_CLOSE_DIALOG:
      DisplayEngineProtocol::Notify = Thunk<&Engine::Notify>;
      dialogs_.Close(*mainWindow_);
      break;
    default:
      break;
  }
  PumpMessages(Pump::Dialog);
  return status;
}

// EFI_NOT_FOUND tells that the key might have been a hot key, but is none.
EFI_STATUS Engine::OnKey(const EFI_KEY_DATA& key) {
  EFI_STATUS status = EFI_SUCCESS;
  if (!IsNavigationKey(key) && CurrentPage() != nullptr) {
    if (const Result<HotKeyEntry> hotKey = MatchHotkey(key, CurrentPage()->hotKeys)) {
      (void)DispatchHotkeyAction(*hotKey);
      return EFI_SUCCESS;
    }
    status = EFI_NOT_FOUND;
  }
  const bool isTaken =
      IsModifiedSpecialKey(key) ||
      (settings_.developerKeys && developerKeys_.OnCharacter(key.Key.UnicodeChar, *mainWindow_));
  if (!isTaken)
    (void)WindowManager().KeyInput(&key);
  return status;
}

void Engine::OnPointer(const EFI_ABSOLUTE_POINTER_STATE& state) {
  if (awaitingRelease_ && state.ActiveButtons != 0)
    return;
  awaitingRelease_ = dialogs_.IsClickOutsideDialog(state);
  if (awaitingRelease_)
    SendCloseDialogEvent();
  else
    (void)WindowManager().PointerInput(0, &state);
}

void Engine::ShowMainWindow() {
  MarkPageImageChanged();
  if (mainWindow_ != nullptr)
    return mainWindow_->LoadScreen();
  if (consoles_.empty())
    return;
  mainWindow_ = CreateFrame<DisplayEngine>(RectAt({0, 0}, ScreenSize()));
  // The browser starts the pointer after the consoles, and the pointer starts with its own cursor.
  if (IsPointerStarted())
    (void)SetEngineCursorImage();
}

void Engine::SendToMainWindow(MessageId message, const DisplayEvent* event) {
  WindowManager().SendMessage(mainWindow_->GetWindow(), message, 0,
                              static_cast<LParam>(AddressOf(event)));
}

void Engine::PumpMessages(Pump pump) {
  WindowManagerProtocol& windows = WindowManager();
  for (MessageRecord record{}; TakeMessage(record);) {
    if (IsEscapeClick(record)) {
      // During a dialog the click is Escape and nothing else, so the release cannot act on what
      // lies under the pointer.
      if (pump == Pump::Dialog) {
        if (dialogs_.IsOpen())
          windows.SendMessage(dialogs_.DialogWindow(), msg::HotKey, 0, HotKeyParam(key::Escape));
        continue;
      }
      windows.PostMessage(mainWindow_->GetWindow(), msg::HotKey, 0, HotKeyParam(key::Escape));
    }
    if (pump == Pump::Dialog && dialogs_.DialogKeyFilter(record))
      continue;
    windows.TranslateMessage(&record);
    windows.DispatchMessage(&record);
  }
}

}  // namespace qyx::canvas
