// Input on its way from the consoles, and events on their way to the engines.
#include "formbrowser/consoles/engine_binding.h"

namespace qyx::browser {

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

}  // namespace qyx::browser
