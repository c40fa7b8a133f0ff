// SetupCanvasDxe: takes displays from the form browser, and turns its events into window messages.
#pragma once

#include "displayengine/setup/consoles.h"
#include "displayengine/setup/developer/developer_keys.h"
#include "displayengine/setup/dialogs/dialog_manager.h"
#include "displayengine/setup/settings.h"
#include "include/display_engine.h"
#include "include/display_event.h"

namespace qyx::canvas {

class Engine : public DisplayEngineProtocol, Pinned {
 public:
  explicit Engine(const Settings& settings);

  EFI_STATUS Start();

 private:
  EFI_STATUS CheckParameters(const BrowserConsoleDevice* console);
  EFI_STATUS AttachConsole(const BrowserConsoleDevice* console);
  EFI_STATUS DetachConsole(const BrowserConsoleDevice* console);
  EFI_STATUS SupportsConsole(const BrowserConsoleDevice* console);
  // The protocol's member is one or the other.
  EFI_STATUS Notify(const DisplayEvent* event);
  EFI_STATUS NotifyWhileDialog(const DisplayEvent* event);

  EFI_STATUS OnEvent(const DisplayEvent& event);
  EFI_STATUS OnKey(const EFI_KEY_DATA& key);
  void OnPointer(const EFI_ABSOLUTE_POINTER_STATE& state);
  void ShowMainWindow();
  void SendToMainWindow(MessageId message, const DisplayEvent* event = nullptr);
  // Whose Notify is pumping: the dialog's treats the right button and Tab its own way.
  enum class Pump : uint8_t { Main, Dialog };
  void PumpMessages(Pump pump);
  void CloseWindows();

  const Settings settings_;
  Consoles consoles_{settings_};
  DisplayEngine* mainWindow_ = nullptr;
  DialogManager dialogs_;
  DeveloperKeys developerKeys_{consoles_};
  // A press outside a dialog has closed it. The rest of that click is meant for nobody.
  bool awaitingRelease_ = false;
};

}  // namespace qyx::canvas
