// Consoles that come and go while the engines are attached. The binding hears of them at any time,
// so the list of consoles changes only between two events.
#include "formbrowser/consoles/engine_binding.h"

namespace qyx::browser {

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
