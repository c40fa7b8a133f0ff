// The events that wait for the browser's loop.
#pragma once

#include <optional>

#include "include/display_event.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/lock.h"

namespace qyx::browser {

// The browser's own copy of an event. That of a new value owns the value's buffer, which may hold a
// password, and wipes it when it goes.
class QueuedEvent {
 public:
  // EFI_INVALID_PARAMETER for an event too short for its type, or absurdly long.
  static Result<QueuedEvent> CopyOf(const DisplayEvent& event);

  QueuedEvent(QueuedEvent&&) = default;
  QueuedEvent& operator=(QueuedEvent&& other) noexcept;
  ~QueuedEvent();

  const DisplayEvent& Header() const { return As<DisplayEvent>(); }

  // `Event` is the record of the event's type.
  template <typename Event>
  const Event& As() const {
    VERIFY(bytes_.size() >= sizeof(Event));
    return *reinterpret_cast<const Event*>(bytes_.data());
  }

 private:
  explicit QueuedEvent(Bytes bytes) : bytes_(std::move(bytes)) {}

  Bytes bytes_;
};

// Engines may add to it at any level up to TPL_CALLBACK.
class EventQueue {
 public:
  EFI_STATUS QueueDisplayEvent(const DisplayEvent& event);
  std::optional<QueuedEvent> DequeueDisplayEvent();
  void DrainDisplayEvents();
  bool IsEmpty();

 private:
  Lock lock_{.tpl = TPL_CALLBACK};
  Vector<QueuedEvent> events_;
};

}  // namespace qyx::browser
