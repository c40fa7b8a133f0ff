// The waypoints of the form browser. Only the one after SendForm is switched on in the shipped
// build; see BrowserSettings.
#pragma once

#include "include/waypoint.h"
#include "platform/uefi/base.h"
#include "platform/uefi/console.h"

namespace qyx {

inline constexpr EFI_GUID SendFormBeforeWaypoint = "f513ba71-652e-41f9-8c99-48655fb04096"_guid;

struct SendFormBeforeData {
  WaypointData header;
  const EFI_GUID* formSetGuid;
  uint16_t formId;
};
static_assert(sizeof(SendFormBeforeData) == 24);

inline constexpr EFI_GUID SendFormAfterWaypoint = "9afa9a40-2e13-49b6-9940-d74e35b5e565"_guid;

struct SendFormAfterData {
  WaypointData header;
  const EFI_GUID* formSetGuid;
  uint16_t formId;
  uint64_t resetRequired;
  EFI_STATUS result;
};
static_assert(sizeof(SendFormAfterData) == 40);

// Every input, before the engines see it.
inline constexpr EFI_GUID BrowserInputWaypoint = "4b01db42-0284-4754-b436-a99ca97b500a"_guid;

enum class BrowserInputKind : uint32_t { Key = 1, RelativePointer = 2, AbsolutePointer = 3 };

struct BrowserInputData {
  WaypointData header;
  BrowserInputKind kind;
  EFI_KEY_DATA key;
  EFI_SIMPLE_POINTER_STATE relativePointer;
  EFI_ABSOLUTE_POINTER_STATE absolutePointer;
};
static_assert(sizeof(BrowserInputData) == 72);
static_assert(offsetof(BrowserInputData, relativePointer) == 24);

// The display loop has nothing to do, and has something to do again. Both carry only the header.
inline constexpr EFI_GUID BrowserIdleWaypoint = "902e62c4-e93b-474c-890b-e939b61c9877"_guid;
inline constexpr EFI_GUID BrowserIdleEndWaypoint = "65555e1e-5883-4d17-97c5-40f3ac0cd4c6"_guid;

// Before the outcome of a password change is shown.
inline constexpr EFI_GUID StatusPopupWaypoint = "aed40901-e63b-460f-9cc8-36db7a71f775"_guid;

// The title, the array and each line are pool copies. The browser frees what the record holds when
// it comes back, so a handler that replaces one of them frees the old one.
struct StatusPopupData {
  WaypointData header;
  EFI_STATUS shownStatus;
  char16_t* title;
  uint32_t buttonCount;
  uint32_t lineCount;
  char16_t** lines;
};
static_assert(sizeof(StatusPopupData) == 40);

// A new password, after the browser's own checks.
inline constexpr EFI_GUID PasswordCheckWaypoint = "5e08f31e-926d-4834-bc3a-829fda5996d2"_guid;

struct PasswordCheckData {
  WaypointData header;
  EFI_GUID formSetGuid;
  uint16_t questionId;
  const char16_t* newPassword;
  EFI_STATUS result;
};
static_assert(sizeof(PasswordCheckData) == 48);

// Around the Callback member of a driver's ConfigAccess.
inline constexpr EFI_GUID CallbackBeforeWaypoint = "7324b318-d0a7-4104-a9ff-d6d161008ec0"_guid;
inline constexpr EFI_GUID CallbackAfterWaypoint = "557d5c05-533f-4bf7-88b9-a67c539eb964"_guid;

struct CallbackData {
  WaypointData header;
  uint64_t action;
  uint16_t questionId;
  uint8_t type;
  void* value;  // A private copy.
  uint64_t actionRequest;
  EFI_STATUS result;
  EFI_GUID formSetGuid;
  uint16_t formId;
};
static_assert(sizeof(CallbackData) == 72);

inline constexpr EFI_GUID ExtractConfigBeforeWaypoint = "872f7892-02ab-4345-9b29-e7150fc07b6f"_guid;
inline constexpr EFI_GUID ExtractConfigAfterWaypoint = "a4c351c6-fdc2-4e83-b39e-db586e0193b6"_guid;

struct ExtractConfigData {
  WaypointData header;
  const char16_t* request;
  const char16_t* progress;
  char16_t* results;  // Pool memory. A handler that replaces it frees the old one.
  EFI_STATUS result;
};
static_assert(sizeof(ExtractConfigData) == 40);

inline constexpr EFI_GUID RouteConfigBeforeWaypoint = "f4ad3273-7689-418a-9244-b5a81439d7fa"_guid;
inline constexpr EFI_GUID RouteConfigAfterWaypoint = "ac77a0d8-1c01-48a0-ac67-e09f2b3317a0"_guid;

struct RouteConfigData {
  WaypointData header;
  const char16_t* configuration;
  const char16_t* progress;
  EFI_STATUS result;
};
static_assert(sizeof(RouteConfigData) == 32);

}  // namespace qyx
