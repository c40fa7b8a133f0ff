#include "formbrowser/events/event_pump.h"

#include "formbrowser/browser.h"
#include "formbrowser/events/event_state.h"
#include "formbrowser/waypoints.h"

namespace qyx::browser {
namespace {

// The handlers may change the input. False if they have swallowed it.
bool TriggerInputWaypoint(InputEvent& input) {
  const bool isKey = input.header.type == DISPLAY_EVENT_KEY;
  BrowserInputData data{.kind = isKey ? BrowserInputKind::Key : BrowserInputKind::AbsolutePointer};
  if (isKey)
    data.key = input.key.key;
  else
    data.absolutePointer = input.absolutePointer.state;

  const WaypointStatus answer = Trigger(BrowserInputWaypoint, data);
  if (answer == WaypointStatus::TakeData && isKey)
    input.key.key = data.key;
  else if (answer == WaypointStatus::TakeData)
    input.absolutePointer.state = data.absolutePointer;
  return answer != WaypointStatus::SkipDefault;
}

}  // namespace

std::optional<QueuedEvent> WaitNextDisplayEvent() {
  BrowserPrivateData& browser = Browser();
  browser.engines.ProcessConsoleHotPlug();
  if (auto event = BrowserEvents().queue.DequeueDisplayEvent())
    return event;

  auto input = browser.engines.PollInputDevices();
  if (input && (!browser.settings.waypoints.input || TriggerInputWaypoint(*input))) {
    if (auto event = QueuedEvent::CopyOf(input->header))
      return *std::move(event);
  }
  BrowserEvents().timers.FireDueTimers(BrowserEvents().queue);
  return std::nullopt;
}

bool DeliverInputEvent(const QueuedEvent& event) {
  EngineBinding& engines = Browser().engines;
  switch (event.Header().type) {
    case DISPLAY_EVENT_KEY:
      engines.HandleKeyEvent(event.As<KeyEvent>());
      return true;
    case DISPLAY_EVENT_REL_POINTER:
    case DISPLAY_EVENT_ABS_POINTER:
      engines.NotifyTargetEngine(event.Header());
      return true;
    case DISPLAY_EVENT_TIMER:
      engines.NotifyOneEngine(event.Header());
      return true;
    default:
      return false;
  }
}

}  // namespace qyx::browser
