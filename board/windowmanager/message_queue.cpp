#include "board/windowmanager/message_queue.h"

#include "library/graphics/rectangle.h"

namespace qyx::windows {
namespace {

// Painting may lay controls out, which invalidates them again; that settles after a pass or two.
constexpr uint32_t MostPaintsInRound = 8;

MessageRecord Message(Window* window, MessageId message, WParam wParam = 0, LParam lParam = 0) {
  return {.reserved = {}, .window = window, .message = message, .wParam = wParam, .lParam = lParam};
}

}  // namespace

EFI_STATUS MessageQueue::Post(Window* window, MessageId message, WParam wParam, LParam lParam) {
  return posted_.Append(Message(window, message, wParam, lParam));
}

EFI_STATUS MessageQueue::PostFirst(Window* window, MessageId message, WParam wParam) {
  return posted_.Insert(0, Message(window, message, wParam));
}

std::optional<MessageRecord> MessageQueue::Take() {
  if (!posted_.empty())
    return posted_.Take(0);
  if (auto timer = TakeTimer())
    return timer;
  if (auto paint = TakePaint())
    return paint;
  EndRound();
  return std::nullopt;
}

std::optional<MessageRecord> MessageQueue::TakeTimer() {
  for (Owned<Timer>& timer : timers_) {
    if (!timer->firedThisRound && timer->event.IsSignaled()) {
      timer->firedThisRound = true;
      return Message(timer->window, msg::Timer, timer->id);
    }
  }
  return std::nullopt;
}

std::optional<MessageRecord> MessageQueue::TakePaint() {
  for (WindowNode* window = tree_.Desktop().firstChild; window; window = window->next) {
    if (window->wantsPaint && !window->hidden && !IsRectEmpty(window->dirty) &&
        window->paintCount < MostPaintsInRound) {
      window->wantsPaint = false;
      ++window->paintCount;
      return Message(window, msg::Paint);
    }
  }
  return std::nullopt;
}

void MessageQueue::EndRound() {
  for (Owned<Timer>& timer : timers_)
    timer->firedThisRound = false;
  for (WindowNode* window = tree_.Desktop().firstChild; window; window = window->next)
    window->paintCount = 0;
}

LResult MessageQueue::Dispatch(const MessageRecord& record) {
  WindowNode* window = NodeOf(record.window);
  if (!window)
    return 0;
  const Timer* timer = record.message == msg::Timer ? FindTimer(*window, record.wParam) : nullptr;
  if (timer && timer->callback) {
    tree_.CallTimer(*window, timer->callback, timer->id);
    return 0;
  }
  return tree_.Send(*window, record.message, record.wParam, record.lParam);
}

MessageQueue::Timer* MessageQueue::FindTimer(const WindowNode& window, uintptr_t id) {
  for (Owned<Timer>& timer : timers_) {
    if (timer->window == &window && timer->id == id)
      return timer.get();
  }
  return nullptr;
}

EFI_STATUS MessageQueue::SetTimer(WindowNode& window, uintptr_t id, uint32_t milliseconds,
                                  TimerCallback callback) {
  auto timer = TRY(Make<Timer>());
  timer->window = &window;
  timer->id = id;
  timer->callback = callback;
  TRY(timer->event.Create(EVT_TIMER));
  TRY(timer->event.SetTimer(TimerPeriodic, TimerMilliseconds(milliseconds)));
  (void)KillTimer(window, id);
  return timers_.Append(std::move(timer));
}

EFI_STATUS MessageQueue::KillTimer(const WindowNode& window, uintptr_t id) {
  const Timer* doomed = FindTimer(window, id);
  if (!doomed)
    return EFI_NOT_FOUND;
  timers_.RemoveIf([&](const Owned<Timer>& timer) { return timer.get() == doomed; });
  return EFI_SUCCESS;
}

void MessageQueue::Forget(const WindowNode& window) {
  posted_.RemoveIf([&](const MessageRecord& record) { return record.window == &window; });
  timers_.RemoveIf([&](const Owned<Timer>& timer) { return timer->window == &window; });
}

void MessageQueue::Clear() {
  posted_ = {};
  timers_ = {};
}

}  // namespace qyx::windows
