#include "formbrowser/events/event_queue.h"

namespace qyx::browser {
namespace {

// Far beyond every record, for those that the browser only relays.
constexpr size_t MaximumEventSize = 4 * KiB;

size_t RecordSize(DisplayEventType type) {
  switch (type) {
    case DISPLAY_EVENT_KEY:
      return sizeof(KeyEvent);
    case DISPLAY_EVENT_REL_POINTER:
      return sizeof(RelativePointerEvent);
    case DISPLAY_EVENT_ABS_POINTER:
      return sizeof(AbsolutePointerEvent);
    case DISPLAY_EVENT_TIMER:
      return sizeof(TimerEvent);
    case DISPLAY_EVENT_REFRESH_FORM:
      return sizeof(RefreshFormEvent);
    case DISPLAY_EVENT_OPEN_QUESTION:
    case DISPLAY_EVENT_SELECT_QUESTION:
      return sizeof(QuestionEvent);
    case DISPLAY_EVENT_OPEN_DIALOG:
      return sizeof(OpenDialogEvent);
    case DISPLAY_EVENT_SELECT_PAGE:
      return sizeof(SelectPageEvent);
    case DISPLAY_EVENT_CHANGE_VALUE:
      return sizeof(ChangeValueEvent);
    case DISPLAY_EVENT_HOT_KEY:
      return sizeof(HotKeyEvent);
    default:
      return sizeof(DisplayEvent);
  }
}

}  // namespace

bool HasValidSize(const DisplayEvent& event) {
  return event.size >= RecordSize(event.type) && event.size <= MaximumEventSize;
}

Result<QueuedEvent> QueuedEvent::CopyOf(const DisplayEvent& event) {
  if (!HasValidSize(event))
    return EFI_INVALID_PARAMETER;
  const ByteSpan bytes = BytesAt(&event, event.size);
  QueuedEvent copy;
  if (event.type == DISPLAY_EVENT_CHANGE_VALUE)
    copy.value_ = ReceivedValue::Adopt(TRY(ReadAt<ChangeValueEvent>(bytes)).value);
  // An event ahead of it in the queue may replace the hot key that owns the buffer.
  if (event.type == DISPLAY_EVENT_HOT_KEY)
    copy.value_ = TRY(ReceivedValue::CopyOf(TRY(ReadAt<HotKeyEvent>(bytes)).value));
  copy.bytes_ = TRY(Bytes::From(bytes));
  return copy;
}

EFI_STATUS EventQueue::QueueDisplayEvent(const DisplayEvent& event) {
  return Append(TRY(QueuedEvent::CopyOf(event)));
}

EFI_STATUS EventQueue::Append(QueuedEvent event) {
  const HeldLock held{lock_};
  return events_.Append(std::move(event));
}

std::optional<QueuedEvent> EventQueue::DequeueDisplayEvent() {
  const HeldLock held{lock_};
  if (events_.empty())
    return std::nullopt;
  return events_.Take(0);
}

void EventQueue::DrainDisplayEvents() {
  const HeldLock held{lock_};
  events_ = {};
}

bool EventQueue::IsEmpty() {
  const HeldLock held{lock_};
  return events_.empty();
}

}  // namespace qyx::browser
