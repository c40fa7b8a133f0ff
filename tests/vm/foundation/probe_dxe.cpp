// ProbeDxe: holds the record, and hooks waypoints from an image of its own.
#include "library/waypoint/waypoint.h"
#include "platform/runtime/protocol.h"
#include "tests/vm/foundation/probe.h"

namespace qyx::test {
namespace {

class Probe {
 public:
  EFI_STATUS Start() {
    void* block = nullptr;
    TRY(BootServices().AllocatePool(EfiReservedMemoryType, sizeof(ProbeRecord), &block));
    record_ = std::construct_at(static_cast<ProbeRecord*>(block));

    TRY(WaypointLibConstructor());
    TRY(lowest_.Register(ProbeWaypoint, WaypointPriority::Lowest,
                         [this](WaypointData&) { record_->waypointPriorities.Add(6); }));
    TRY(high_.Register(ProbeWaypoint, WaypointPriority::High,
                       [this](WaypointData&) { record_->waypointPriorities.Add(9); }));
    TRY(beforeBoot_.Register(BeforeBootWaypoint, WaypointPriority::Medium, [this](WaypointData&) {
      ++record_->beforeBootCount;
      record_->beforeBootTpl = CurrentTpl();
    }));
    return InstallProtocol<ProbeRecord>(*record_);
  }

 private:
  ProbeRecord* record_ = nullptr;
  WaypointHook lowest_;
  WaypointHook high_;
  WaypointHook beforeBoot_;
};

}  // namespace
}  // namespace qyx::test

EFI_STATUS qyx::ImageMain() { return StartOnce<test::Probe>(); }
