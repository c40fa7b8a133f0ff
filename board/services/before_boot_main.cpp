// BeforeBootDxe: triggers `BeforeBootWaypoint` for the host's boot manager, which knows nothing of
// it.
#include "library/waypoint/waypoint.h"
#include "platform/runtime/event.h"

namespace qyx::board {
namespace {

class BeforeBootTrigger {
 public:
  EFI_STATUS Start() {
    TRY(WaypointLibConstructor());
    return readyToBoot_.CreateInGroup(EFI_EVENT_GROUP_READY_TO_BOOT, TPL_CALLBACK, Trigger);
  }

 private:
  // A boot manager triggers it at TPL_APPLICATION, and the handlers load images and wait for
  // timers. The host signals the event from that level too, so going back to it interrupts nobody.
  static void Trigger() {
    BootServices().RestoreTPL(TPL_APPLICATION);
    WaypointData data;
    (void)WaypointTrigger(BeforeBootWaypoint, data);
    BootServices().RaiseTPL(TPL_CALLBACK);
  }

  Event readyToBoot_;
};

}  // namespace
}  // namespace qyx::board

EFI_STATUS qyx::ImageMain() { return StartOnce<board::BeforeBootTrigger>(); }
