/*
 * Records what the browser sends to a display engine, so that a test can check it afterwards. The
 * constructor publishes the engine; the browser can then ask `Supports` about a console, and
 * `Attach` and `Detach` keep the list of those in use. `Receive` logs the type of every event, and
 * keeps further details for keys, timers and dialogs.
 */
#include "tests/formbrowser/support/scripted_engine.h"

#include "platform/runtime/string.h"
#include "platform/runtime/thunk.h"
#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

// A null array counts as empty, whatever `count` says.
std::vector<HiiValue> CopyValues(const HiiValue* values, uint32_t count) {
  return {values, values + (values != nullptr ? count : 0)};
}

ShownDialog Copy(const DialogRequest& request) {
  return {.flags = request.flags,
          .style = request.style,
          .title = std::u16string{ViewOf(request.title)},
          .body = {request.body, request.body + request.bodyCount},
          .inputs = {request.inputs, request.inputs + request.inputCount},
          .buttons = {request.buttons, request.buttons + request.buttonCount},
          .optionValues = CopyValues(request.optionValues, request.bodyCount),
          .buttonValues = CopyValues(request.buttonValues, request.buttonCount),
          .value = request.value};
}

}  // namespace

// `number` becomes part of the id, so engines with different numbers can be told apart.
ScriptedEngine::ScriptedEngine(uint32_t number, uint32_t kinds)
    : DisplayEngineProtocol{.size = sizeof(DisplayEngineProtocol),
                            .id = {.Data1 = number, .Data4 = {'e', 'n', 'g', 'i', 'n', 'e'}},
                            .AttachConsole = Thunk<&ScriptedEngine::Attach>,
                            .DetachConsole = Thunk<&ScriptedEngine::Detach>,
                            .SupportsConsole = Thunk<&ScriptedEngine::Supports>,
                            .Notify = Thunk<&ScriptedEngine::Receive>},
      kinds_(kinds) {
  Bed().protocols.Install(Guid, static_cast<DisplayEngineProtocol*>(this));
}

size_t ScriptedEngine::Count(DisplayEventType type) const {
  return std::ranges::count(events, type);
}

EFI_STATUS ScriptedEngine::Attach(const BrowserConsoleDevice* console) {
  // A test can set a failing status here; the console is then not listed.
  TRY(attachStatus);
  consoles.push_back(console->handle);
  return EFI_SUCCESS;
}

EFI_STATUS ScriptedEngine::Detach(const BrowserConsoleDevice* console) {
  return std::erase(consoles, console->handle) != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS ScriptedEngine::Supports(const BrowserConsoleDevice* console) {
  // One shared bit is enough: kinds 3 match a mask of 2, but kinds 1 don't.
  return (console->kinds & kinds_) != 0 ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS ScriptedEngine::Receive(const DisplayEvent* event) {
  events.push_back(event->type);
  if (event->type == DISPLAY_EVENT_KEY) {
    // A key without a character adds a zero character, so `typed` grows by one for every key
    // event.
    typed += EventAs<KeyEvent>(*event)->key.Key.UnicodeChar;
  } else if (event->type == DISPLAY_EVENT_TIMER) {
    timerIds.push_back(EventAs<TimerEvent>(*event)->timerId);
  } else if (event->type == DISPLAY_EVENT_OPEN_DIALOG) {
    const DialogRequest& request = EventAs<OpenDialogEvent>(*event)->request;
    // Copied before the hook runs, so `onOpenDialog` already finds `dialog` set. Only one is kept:
    // a second open replaces the first, and a close leaves none.
    dialog = Copy(request);
    if (onOpenDialog)
      onOpenDialog(request);
  } else if (event->type == DISPLAY_EVENT_CLOSE_DIALOG) {
    dialog.reset();
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::test
