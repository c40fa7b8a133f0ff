// Which display engine has which console, from the time that the browser takes the consoles until
// it gives them back.
#pragma once

#include <optional>

#include "formbrowser/consoles/console_binding.h"
#include "formbrowser/consoles/console_device.h"
#include "formbrowser/consoles/console_splitter.h"
#include "include/display_engine.h"
#include "include/setup_pointer.h"
#include "platform/runtime/event.h"

namespace qyx::browser {

// One key press or pointer movement, addressed to the engine that its device belongs to.
union InputEvent {
  DisplayEvent header;
  KeyEvent key;
  AbsolutePointerEvent absolutePointer;
};

// Engines are numbered from 1.
class EngineBinding : Pinned {
 public:
  bool IsAttached() const { return attached_; }
  size_t EngineCount() const { return engines_.size(); }
  std::span<const Owned<ConsoleDevice>> Consoles() const { return consoles_; }

  // Does nothing while they are attached. A failure leaves the consoles with the platform.
  EFI_STATUS AttachDisplayEngines(const SplitterSettings& settings);
  void DetachDisplayEngines();

  // Ready-to-boot detaches the engines, and UiReentryProtocol attaches them again, unless this was
  // called in between.
  void CancelReentry() { reentry_.Close(); }

  void ProcessConsoleHotPlug();

  // Whether an engine has got a console since the last call, and so has to be told of the form.
  bool TakeNewDisplay() { return std::exchange(newDisplay_, false); }

  std::optional<InputEvent> PollInputDevices();

  // These skip an engine without a console. A broadcast gives the answer of the last engine.
  EFI_STATUS BroadcastToEngines(const DisplayEvent& event);
  void NotifyTargetEngine(const DisplayEvent& event);
  void NotifyOneEngine(const DisplayEvent& event);

  // Alt+Tab moves the keyboards to the next engine; every other key goes to its target.
  void HandleKeyEvent(const KeyEvent& event);

 private:
  enum class ConsoleClass : uint8_t { Graphics, Serial };

  EFI_STATUS ConnectConsoles();
  void DisconnectConsoles();
  EFI_STATUS BindEngines();
  EFI_STATUS FindEngines();
  EFI_STATUS FindConsoles();
  void AssignOutputConsoles();
  void AssignInputConsole(ConsoleDevice& console);
  bool AttachConsoleToEngine(ConsoleDevice& console);
  void DetachConsoleFromEngine(ConsoleDevice& console);
  void SwitchToNextEngine();

  Result<ConsoleDevice*> AddConsole(EFI_HANDLE handle);
  void AddArrivedConsole(EFI_HANDLE handle);
  void RemoveConsole(EFI_HANDLE handle);
  ConsoleDevice* FindConsole(EFI_HANDLE handle);
  bool NeedsSystemConsole() const;
  bool HoldsConsole(int32_t engineNumber) const;
  int32_t FindEngineWithConsole(ConsoleClass wanted) const;
  std::optional<int32_t> FindClaimingEngine(EFI_HANDLE handle) const;
  int32_t NextEngine(int32_t engineNumber) const;
  DisplayEngineProtocol& Engine(int32_t engineNumber) const;

  void OnConsoleStarted(EFI_HANDLE handle);
  void OnConsoleStopped(EFI_HANDLE handle);
  void OnBrowserReadyToBoot();
  void OnUiReentry();

  SplitterSettings settings_;
  VirtualConsoleSplitter splitter_;
  ConsoleHotPlugBinding binding_;
  bool bindingBusy_ = false;  // The browser itself is connecting or disconnecting consoles.
  Event readyToBoot_;
  Event reentry_;

  bool attached_ = false;
  bool newDisplay_ = false;
  Vector<DisplayEngineProtocol*> engines_;
  int32_t activeEngine_ = 1;
  int32_t pointerEngine_ = 1;
  SetupPointerProtocol* pointer_ = nullptr;
  Vector<Owned<ConsoleDevice>> consoles_;
  Vector<EFI_HANDLE> arrivals_;
};

}  // namespace qyx::browser
