// How the platform takes part in the authentication of flash tools.
#pragma once

#include "include/tool_records.h"
#include "include/waypoint.h"

namespace qyx {

// Located in the SMM database. With `supervisor` false, the members mean the user's password.
struct PasswordCheckSmmProtocol {
  static constexpr EFI_GUID Guid = "55d662ce-2ec6-4451-a305-ba06b50786c5"_guid;

  // Success when the password is set.
  EFI_STATUS(EFIAPI* GetStatus)(PasswordCheckSmmProtocol* self, BOOLEAN supervisor);
  void* unused2;
  // Success when the data match.
  EFI_STATUS(EFIAPI* Check)(PasswordCheckSmmProtocol* self, const void* data, uint32_t length,
                            BOOLEAN supervisor);
};

// Two waypoints in SMM. A handler that answers `WaypointStatus::TakeData` has the last word.
inline constexpr EFI_GUID AuthTypeMaskWaypoint = "725cff90-6bb0-4566-bb12-d93d1862cf66"_guid;
inline constexpr EFI_GUID AuthCheckWaypoint = "d2a08ed5-e171-4492-857a-2df58c964686"_guid;

struct AuthTypeMaskWaypointData {
  WaypointData header{.size = 12};
  uint32_t mask = 0;  // Of the accepted `AuthType`s.
};
static_assert(sizeof(AuthTypeMaskWaypointData) == 12);

struct AuthCheckWaypointData {
  WaypointData header{.size = 32};
  AuthType type = AuthType::None;
  const void* data = nullptr;
  uint32_t dataLength = 0;
  BOOLEAN passed = false;
};
static_assert(sizeof(AuthCheckWaypointData) == 32);
static_assert(offsetof(AuthCheckWaypointData, passed) == 28);

}  // namespace qyx
