#include "setuppointer/event_ring.h"

namespace qyx::pointer {
namespace {

uint64_t Following(uint64_t index) { return (index + 1) % PointerEventRing::Capacity; }

}  // namespace

void RecordPointerEvent(SetupPointerProtocol& shared) {
  PointerEventRing& ring = shared.ring;
  PointerEvent& current = ring.entries[ring.writeIndex];
  const bool changed = current.left != shared.leftButton || current.right != shared.rightButton;
  const Rect& cursor = shared.cursorOverlay.rectangle;
  current = {static_cast<uint32_t>(cursor.left), static_cast<uint32_t>(cursor.top), 0,
             shared.leftButton, shared.rightButton};
  shared.eventPending = true;

  if (changed && Following(ring.writeIndex) != ring.readIndex) {
    ring.writeIndex = Following(ring.writeIndex);
    ring.entries[ring.writeIndex] = current;
  }
}

std::optional<PointerEvent> TakePointerEvent(SetupPointerProtocol& shared) {
  if (!shared.eventPending)
    return std::nullopt;
  PointerEventRing& ring = shared.ring;
  const PointerEvent event = ring.entries[ring.readIndex];
  if (ring.readIndex != ring.writeIndex)
    ring.readIndex = Following(ring.readIndex);
  shared.eventPending = ring.readIndex != ring.writeIndex;
  return event;
}

}  // namespace qyx::pointer
