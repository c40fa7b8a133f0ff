// The events that wait for the browser's loop.
#pragma once

#include <optional>

#include "formbrowser/model/received_value.h"
#include "include/display_event.h"
#include "platform/runtime/lock.h"

namespace qyx::browser {

// Whether the event is as long as the record of its type, and not absurdly long.
bool HasValidSize(const DisplayEvent& event);

// The browser's own copy of an event.
class QueuedEvent {
 public:
  // Takes over the buffer of a new value, even if the copy then fails.
  static Result<QueuedEvent> CopyOf(const DisplayEvent& event);

  const DisplayEvent& Header() const { return As<DisplayEvent>(); }

  // `Event` is the record of the event's type.
  template <typename Event>
  const Event& As() const {
    VERIFY(bytes_.size() >= sizeof(Event));
    return *reinterpret_cast<const Event*>(bytes_.data());
  }

  // Of a new value or a hot key. Use this, not the value inside the record.
  ReceivedValue TakeValue() { return std::move(value_); }

 private:
  Bytes bytes_;
  ReceivedValue value_;
};

// Engines may add to it at any level up to TPL_CALLBACK.
class EventQueue {
 public:
  // EFI_INVALID_PARAMETER for an event of a wrong size.
  EFI_STATUS QueueDisplayEvent(const DisplayEvent& event);
  EFI_STATUS Append(QueuedEvent event);
  std::optional<QueuedEvent> DequeueDisplayEvent();
  void DrainDisplayEvents();
  bool IsEmpty();

 private:
  Lock lock_{.tpl = TPL_CALLBACK};
  Vector<QueuedEvent> events_;
};

}  // namespace qyx::browser
