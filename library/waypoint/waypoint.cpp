#include "library/waypoint/waypoint.h"

#include <algorithm>
#include <optional>

#include "platform/runtime/list.h"
#include "platform/runtime/protocol.h"

namespace qyx {
namespace {

struct WaypointLibrary {
  explicit WaypointLibrary(const WaypointSettings& settings) : settings(settings) {}

  EFI_STATUS Start() {
    list = FindProtocol<WaypointListProtocol>();
    if (list != nullptr)
      return EFI_SUCCESS;
    auto newList = TRY(Make<WaypointListProtocol>());
    InitializeList(newList->waypoints);
    TRY(InstallProtocol<WaypointListProtocol>(*newList));
    // It belongs to the phase now, and outlives this image.
    list = newList.release();
    return EFI_SUCCESS;
  }

  WaypointSettings settings;
  WaypointListProtocol* list = nullptr;
};

// The record of a WaypointHook. Other images know only its first part.
struct HookRecord : WaypointHandlerRecord {
  static void EFIAPI Forward(EFI_EVENT, void* context) {
    auto& record = *static_cast<HookRecord*>(static_cast<WaypointHandlerRecord*>(context));
    record.callback(*WaypointFind(record.guid)->data);
  }

  WaypointHook::Handler callback;
};

ListOf<WaypointRecord> AllWaypoints() {
  return {ImageState<WaypointLibrary>().list->waypoints, &WaypointRecord::link};
}

std::optional<size_t> LevelOf(WaypointPriority priority) {
  const auto found = std::ranges::find(WaypointPriorities, priority);
  if (found == WaypointPriorities.end())
    return std::nullopt;
  return static_cast<size_t>(found - WaypointPriorities.begin());
}

Result<WaypointRecord*> AddWaypoint(const EFI_GUID& guid) {
  WaypointRecord* waypoint = TRY(Make<WaypointRecord>()).release();
  waypoint->signature = WaypointRecord::ExpectedSignature;
  waypoint->guid = guid;
  std::ranges::for_each(waypoint->handlers, InitializeList);
  AppendToList(ImageState<WaypointLibrary>().list->waypoints, waypoint->link);
  return waypoint;
}

EFI_STATUS AddHandler(const EFI_GUID& guid, WaypointHandler handler, WaypointPriority priority,
                      WaypointHandlerRecord& record) {
  const auto level = LevelOf(priority);
  if (handler == nullptr || !level)
    return EFI_INVALID_PARAMETER;
  WaypointRecord* waypoint = WaypointFind(guid);
  if (waypoint == nullptr)
    waypoint = TRY(AddWaypoint(guid));

  record.signature = WaypointHandlerRecord::ExpectedSignature;
  record.guid = guid;
  record.priority = priority;
  record.handler = handler;
  AppendToList(waypoint->handlers[*level], record.link);
  // `Idle` is below every priority.
  if (waypoint->currentPriority >= priority)
    AppendToList(waypoint->dispatchQueues[*level], record.dispatchLink);
  return waypoint->triggerCount != 0 ? EFI_WARN_STALE_DATA : EFI_SUCCESS;
}

// Compares addresses only: a handle that was unregistered before points at freed memory.
bool IsRegistered(const WaypointHandlerRecord* handle) {
  for (const WaypointRecord& waypoint : AllWaypoints()) {
    for (const LIST_ENTRY& handlers : waypoint.handlers) {
      for (const auto& record : ListOf{handlers, &WaypointHandlerRecord::link}) {
        if (&record == handle)
          return true;
      }
    }
  }
  return false;
}

void QueueHandlers(WaypointRecord& waypoint) {
  for (size_t level = 0; level < WaypointPriorities.size(); ++level) {
    InitializeList(waypoint.dispatchQueues[level]);
    for (auto& record : ListOf{waypoint.handlers[level], &WaypointHandlerRecord::link})
      AppendToList(waypoint.dispatchQueues[level], record.dispatchLink);
  }
}

WaypointHandlerRecord& TakeFirst(LIST_ENTRY& queue) {
  auto& record = RecordOf(*queue.ForwardLink, &WaypointHandlerRecord::dispatchLink);
  RemoveFromList(record.dispatchLink);
  return record;
}

bool TakeEndRequest(WaypointData& data) {
  constexpr uint32_t EndDispatch = std::to_underlying(WaypointStatus::EndDispatch);
  const uint32_t status = std::to_underlying(data.status);
  data.status = WaypointStatus{status & ~EndDispatch};
  return (status & EndDispatch) != 0;
}

void RunQueuedHandlers(WaypointRecord& waypoint) {
  bool ended = false;
  for (size_t level = 0; level < WaypointPriorities.size(); ++level) {
    waypoint.currentPriority = WaypointPriorities[level];
    // The queues are emptied even after an early end, so that no handler keeps a stale link.
    while (!IsListEmpty(waypoint.dispatchQueues[level])) {
      WaypointHandlerRecord& record = TakeFirst(waypoint.dispatchQueues[level]);
      if (ended)
        continue;
      record.handler(nullptr, &record);
      ended = TakeEndRequest(*waypoint.data);
    }
  }
  waypoint.currentPriority = WaypointPriority::Idle;
}

}  // namespace

EFI_STATUS WaypointLibConstructor(const WaypointSettings& settings) {
  return StartOnce<WaypointLibrary>(settings);
}

WaypointRecord* WaypointFind(const EFI_GUID& waypoint) {
  for (WaypointRecord& record : AllWaypoints()) {
    if (record.guid == waypoint)
      return &record;
  }
  return nullptr;
}

EFI_STATUS WaypointRegister(const EFI_GUID& waypoint, WaypointHandler handler,
                            WaypointPriority priority, WaypointHandlerRecord*& handle,
                            const std::array<const void*, 3>& debugPointers) {
  auto record = TRY(Make<WaypointHandlerRecord>());
  if (ImageState<WaypointLibrary>().settings.recordDebugPointers)
    record->debugPointers = debugPointers;
  const EFI_STATUS status = AddHandler(waypoint, handler, priority, *record);
  if (Succeeded(status))
    handle = record.release();
  return status;
}

EFI_STATUS WaypointUnregister(WaypointHandlerRecord* handle) {
  if (!IsRegistered(handle))
    return EFI_INVALID_PARAMETER;
  if (handle->dispatchLink.ForwardLink != nullptr)
    RemoveFromList(handle->dispatchLink);
  RemoveFromList(handle->link);
  FreePool(handle);
  return EFI_SUCCESS;
}

EFI_STATUS WaypointTrigger(const EFI_GUID& waypoint, WaypointData& data) {
  WaypointRecord* record = WaypointFind(waypoint);
  if (record == nullptr) {
    // The record tells later registrations that the point has passed.
    TRY(AddWaypoint(waypoint))->triggerCount = 1;
    return EFI_SUCCESS;
  }
  if (record->currentPriority != WaypointPriority::Idle)
    return EFI_ALREADY_STARTED;
  record->data = &data;
  QueueHandlers(*record);
  RunQueuedHandlers(*record);
  ++record->triggerCount;
  return EFI_SUCCESS;
}

EFI_STATUS WaypointHook::Register(const EFI_GUID& waypoint, WaypointPriority priority,
                                  Handler handler) {
  Unregister();
  auto record = TRY(Make<HookRecord>());
  record->callback = handler;
  const EFI_STATUS status = AddHandler(waypoint, HookRecord::Forward, priority, *record);
  if (Succeeded(status))
    handle_ = record.release();
  return status;
}

void WaypointHook::Unregister() {
  if (handle_ != nullptr)
    (void)WaypointUnregister(std::exchange(handle_, nullptr));
}

}  // namespace qyx
