#include "formbrowser/consoles/engine_binding.h"

#include "include/browser_hooks.h"
#include "platform/runtime/protocol.h"

namespace qyx::browser {
namespace {

void InstallMarkerOnce(const EFI_GUID& marker) {
  if (EFI_HANDLE handle = nullptr; !IsProtocolInstalled(marker))
    (void)InstallProtocol(handle, marker);
}

Result<Vector<EFI_HANDLE>> LocateConsoleDevices() {
  auto handles = TRY(LocateHandles<EFI_DEVICE_PATH_PROTOCOL>());
  handles.RemoveIf([](EFI_HANDLE handle) { return ConsoleKindsOf(handle) == 0; });
  return handles;
}

void Connect(std::span<const EFI_HANDLE> devices) {
  for (EFI_HANDLE device : devices)
    (void)BootServices().ConnectController(device, nullptr, nullptr, /*Recursive=*/false);
}

}  // namespace

EFI_STATUS EngineBinding::AttachDisplayEngines(const SplitterSettings& settings) {
  if (attached_)
    return EFI_SUCCESS;
  settings_ = settings;
  InstallMarkerOnce(BrowserStartMarkerProtocol::Guid);
  TRY(ConnectConsoles());
  InstallMarkerOnce(BrowserStartMarker2Protocol::Guid);

  attached_ = true;
  if (const EFI_STATUS status = BindEngines(); Failed(status)) {
    DetachDisplayEngines();
    return status;
  }
  splitter_.SplitterMirrorModes();
  newDisplay_ = true;

  pointer_ = FindProtocol<SetupPointerProtocol>();
  if (pointer_ != nullptr) {
    (void)pointer_->PointerStart(pointer_);
    (void)pointer_->PointerReserved(pointer_, true);
  }
  return EFI_SUCCESS;
}

void EngineBinding::DetachDisplayEngines() {
  if (!std::exchange(attached_, false))
    return;
  if (SetupPointerProtocol* pointer = std::exchange(pointer_, nullptr))
    (void)pointer->PointerClose(pointer);
  DisconnectConsoles();
  for (const auto& console : consoles_)
    DetachConsoleFromEngine(*console);
  engines_ = {};
  consoles_ = {};
  arrivals_ = {};
}

EFI_STATUS EngineBinding::ConnectConsoles() {
  const auto devices = TRY(LocateConsoleDevices());
  TRY(binding_.Install([this](EFI_HANDLE device) { OnConsoleStarted(device); },
                       [this](EFI_HANDLE device) { OnConsoleStopped(device); }));
  splitter_.SplitterSetup(settings_);
  {
    const ScopedValue busy{bindingBusy_, true};
    Connect(devices);
  }
  splitter_.SplitterSwitchIn();
  (void)readyToBoot_.CreateInGroup(EFI_EVENT_GROUP_READY_TO_BOOT, TPL_CALLBACK,
                                   [this] { OnBrowserReadyToBoot(); });
  return EFI_SUCCESS;
}

void EngineBinding::DisconnectConsoles() {
  readyToBoot_.Close();
  const ScopedValue busy{bindingBusy_, true};
  const Vector<EFI_HANDLE> released = binding_.Uninstall();
  splitter_.SplitterTeardown();
  // With the binding gone, the platform's console drivers take the devices.
  Connect(released);
  ResetTextScreen(SystemTable().ConOut);
}

EFI_STATUS EngineBinding::BindEngines() {
  TRY(FindEngines());
  TRY(FindConsoles());
  AssignOutputConsoles();
  for (const auto& console : consoles_) {
    if (console->engineNumber == BrowserConsoleDevice::NoEngine)
      continue;
    DisplayEngineProtocol& engine = Engine(console->engineNumber);
    TRY(engine.AttachConsole(&engine, console.get()));
    console->heldByEngine = true;
  }
  pointerEngine_ = FindEngineWithConsole(ConsoleClass::Graphics);
  for (const auto& console : consoles_)
    AssignInputConsole(*console);
  return EFI_SUCCESS;
}

EFI_STATUS EngineBinding::FindEngines() {
  for (EFI_HANDLE handle : TRY(LocateHandles<DisplayEngineProtocol>()))
    TRY(engines_.Append(TRY(HandleProtocol<DisplayEngineProtocol>(handle))));
  return engines_.empty() ? EFI_NOT_FOUND : EFI_SUCCESS;
}

EFI_STATUS EngineBinding::FindConsoles() {
  for (EFI_HANDLE handle : TRY(LocateConsoleDevices()))
    TRY(AddConsole(handle));
  if (NeedsSystemConsole())
    TRY(AddConsole(SystemTable().ConsoleOutHandle));
  return EFI_SUCCESS;
}

void EngineBinding::AssignOutputConsoles() {
  std::optional<int32_t> active;
  for (int32_t number = 1; std::cmp_less_equal(number, engines_.size()); ++number) {
    DisplayEngineProtocol& engine = Engine(number);
    for (const auto& console : consoles_) {
      if (!console->HasOutput() || console->engineNumber != BrowserConsoleDevice::NoEngine)
        continue;
      if (FindClaimingEngine(console->handle).value_or(number) != number ||
          Failed(engine.SupportsConsole(&engine, console.get())))
        continue;
      console->engineNumber = number;
      console->engineId = engine.id;
      if (Succeeded(HandleProtocol(console->handle, ActiveConsoleMarkerProtocol::Guid)) ||
          (!console->HasInput() && !active))
        active = number;
    }
  }
  activeEngine_ = active.value_or(1);
}

void EngineBinding::AssignInputConsole(ConsoleDevice& console) {
  if (!console.HasInput())
    return;
  if (console.engineNumber == BrowserConsoleDevice::NoEngine) {
    console.engineNumber =
        FindEngineWithConsole(console.IsSerial() ? ConsoleClass::Serial : ConsoleClass::Graphics);
  }
  console.BindConsoleInput();
}

void EngineBinding::DetachConsoleFromEngine(ConsoleDevice& console) {
  if (!std::exchange(console.heldByEngine, false))
    return;
  DisplayEngineProtocol& engine = Engine(console.engineNumber);
  (void)engine.DetachConsole(&engine, &console);
}

Result<ConsoleDevice*> EngineBinding::AddConsole(EFI_HANDLE handle) {
  auto console = TRY(Make<ConsoleDevice>(handle));
  const RaisedTpl tpl{TPL_CALLBACK};
  TRY(consoles_.Append(std::move(console)));
  return consoles_.back().get();
}

ConsoleDevice* EngineBinding::FindConsole(EFI_HANDLE handle) {
  for (const auto& console : consoles_) {
    if (console->handle == handle && !console->IsRemoved())
      return console.get();
  }
  return nullptr;
}

// Without an output device, the engines draw on the system's console.
bool EngineBinding::NeedsSystemConsole() const {
  return std::ranges::none_of(consoles_,
                              [](const auto& console) { return console->HasOutput(); }) &&
         ConsoleKindsOf(SystemTable().ConsoleOutHandle) != 0;
}

bool EngineBinding::HoldsConsole(int32_t engineNumber) const {
  return std::ranges::any_of(consoles_, [engineNumber](const auto& console) {
    return console->heldByEngine && console->engineNumber == engineNumber;
  });
}

// The first from the active one on; the active one if there is none.
int32_t EngineBinding::FindEngineWithConsole(ConsoleClass wanted) const {
  int32_t number = activeEngine_;
  do {
    for (const auto& console : consoles_) {
      if (!console->heldByEngine || console->engineNumber != number)
        continue;
      if (wanted == ConsoleClass::Serial ? console->IsSerial()
                                         : (console->kinds & ConsoleKind::GraphicsOutput) != 0)
        return number;
    }
    number = NextEngine(number);
  } while (number != activeEngine_);
  return activeEngine_;
}

std::optional<int32_t> EngineBinding::FindClaimingEngine(EFI_HANDLE handle) const {
  for (int32_t number = 1; std::cmp_less_equal(number, engines_.size()); ++number) {
    if (Succeeded(HandleProtocol(handle, Engine(number).id)))
      return number;
  }
  return std::nullopt;
}

int32_t EngineBinding::NextEngine(int32_t engineNumber) const {
  return std::cmp_less(engineNumber, engines_.size()) ? engineNumber + 1 : 1;
}

DisplayEngineProtocol& EngineBinding::Engine(int32_t engineNumber) const {
  return *engines_[static_cast<size_t>(engineNumber) - 1];
}

void EngineBinding::OnBrowserReadyToBoot() {
  DetachDisplayEngines();
  (void)reentry_.CreateProtocolNotify(UiReentryProtocol::Guid, TPL_CALLBACK,
                                      [this] { OnUiReentry(); });
}

void EngineBinding::OnUiReentry() {
  reentry_.Close();
  (void)AttachDisplayEngines(settings_);
}

// Input on its way from the consoles, and events on their way to the engines.

std::optional<InputEvent> EngineBinding::PollInputDevices() {
  uint64_t x = 0;
  uint64_t y = 0;
  BOOLEAN left = false;
  BOOLEAN right = false;
  if (pointer_ != nullptr &&
      Succeeded(pointer_->PointerQueryState(pointer_, &x, &y, &left, &right))) {
    auto event = MakeEvent<AbsolutePointerEvent>(DISPLAY_EVENT_ABS_POINTER, pointerEngine_);
    event.state = {.CurrentX = x,
                   .CurrentY = y,
                   .ActiveButtons = (left ? AbsolutePointerEvent::LeftButton : 0) |
                                    (right ? AbsolutePointerEvent::RightButton : 0)};
    return InputEvent{.absolutePointer = event};
  }

  // A bus driver takes a device away at this level, and must not do so between check and read.
  const RaisedTpl tpl{TPL_CALLBACK};
  for (const auto& console : consoles_) {
    const auto key = console->ReadKey();
    if (!key)
      continue;
    // A terminal sends it after the carriage return of the same key.
    if (key->Key == EFI_INPUT_KEY{SCAN_NULL, CHAR_LINEFEED})
      return std::nullopt;
    auto event = MakeEvent<KeyEvent>(DISPLAY_EVENT_KEY, console->engineNumber);
    event.key = *key;
    return InputEvent{.key = event};
  }
  return std::nullopt;
}

EFI_STATUS EngineBinding::BroadcastToEngines(const DisplayEvent& event) {
  EFI_STATUS status = EFI_SUCCESS;
  for (int32_t number = 1; std::cmp_less_equal(number, engines_.size()); ++number) {
    if (HoldsConsole(number))
      status = Engine(number).Notify(&Engine(number), &event);
  }
  return status;
}

void EngineBinding::NotifyTargetEngine(const DisplayEvent& event) {
  if (event.target == EveryEngine)
    (void)BroadcastToEngines(event);
  else
    NotifyOneEngine(event);
}

void EngineBinding::NotifyOneEngine(const DisplayEvent& event) {
  if (HoldsConsole(event.target))
    (void)Engine(event.target).Notify(&Engine(event.target), &event);
}

void EngineBinding::HandleKeyEvent(const KeyEvent& event) {
  constexpr uint32_t EitherAlt = EFI_LEFT_ALT_PRESSED | EFI_RIGHT_ALT_PRESSED;
  if (event.key.Key.UnicodeChar == CHAR_TAB && (event.key.KeyState.KeyShiftState & EitherAlt) != 0)
    SwitchToNextEngine();
  else
    NotifyTargetEngine(event.header);
}

// A terminal keeps its own keyboard: only plain screens and plain keyboards take part.
void EngineBinding::SwitchToNextEngine() {
  const int32_t next = NextEngine(activeEngine_);
  const bool hasScreen = std::ranges::any_of(consoles_, [next](const auto& console) {
    return console->heldByEngine && !console->HasInput() && console->engineNumber == next;
  });
  if (next == activeEngine_ || !hasScreen)
    return;
  activeEngine_ = next;
  for (const auto& console : consoles_) {
    if (console->HasInput() && !console->HasOutput())
      console->engineNumber = next;
  }
}

// Consoles that come and go while the engines are attached. The binding hears of them at any time,
// so the list of consoles changes only between two events.

void EngineBinding::OnConsoleStarted(EFI_HANDLE handle) {
  splitter_.SplitterAddDevice(handle);
  if (!bindingBusy_)
    (void)arrivals_.Append(handle);
}

void EngineBinding::OnConsoleStopped(EFI_HANDLE handle) {
  splitter_.SplitterRemoveDevice(handle);
  if (bindingBusy_)
    return;
  arrivals_.RemoveIf([handle](EFI_HANDLE arrival) { return arrival == handle; });
  RemoveConsole(handle);
}

void EngineBinding::RemoveConsole(EFI_HANDLE handle) {
  if (ConsoleDevice* console = FindConsole(handle)) {
    DetachConsoleFromEngine(*console);
    console->MarkRemoved();
  }
}

void EngineBinding::ProcessConsoleHotPlug() {
  const auto isRemoved = [](const auto& console) { return console->IsRemoved(); };
  if (arrivals_.empty() && std::ranges::none_of(consoles_, isRemoved))
    return;

  const RaisedTpl tpl{TPL_CALLBACK};
  while (!arrivals_.empty())
    AddArrivedConsole(arrivals_.Take(0));
  consoles_.RemoveIf(isRemoved);
  if (!NeedsSystemConsole())
    return;
  if (const auto console = AddConsole(SystemTable().ConsoleOutHandle))
    AttachConsoleToEngine(**console);
}

void EngineBinding::AddArrivedConsole(EFI_HANDLE handle) {
  if (FindConsole(handle) != nullptr)
    return;
  ConsoleDevice* console = AddConsole(handle).ValueOr(nullptr);
  if (console == nullptr)
    return;
  if (console->HasOutput()) {
    RemoveConsole(SystemTable().ConsoleOutHandle);
    if (!AttachConsoleToEngine(*console))
      return;
  }
  AssignInputConsole(*console);
}

bool EngineBinding::AttachConsoleToEngine(ConsoleDevice& console) {
  for (int32_t number = 1; std::cmp_less_equal(number, engines_.size()); ++number) {
    DisplayEngineProtocol& engine = Engine(number);
    if (Failed(engine.SupportsConsole(&engine, &console)))
      continue;
    console.engineNumber = number;
    console.engineId = engine.id;
    if (Succeeded(engine.AttachConsole(&engine, &console))) {
      console.heldByEngine = newDisplay_ = true;
      return true;
    }
  }
  return false;
}

}  // namespace qyx::browser
