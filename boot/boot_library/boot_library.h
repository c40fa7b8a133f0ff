// GenericBdsLib: the part of the boot manager's library that the boot-order policy links.
#pragma once

#include "include/boot_manager.h"
#include "include/browser_hooks.h"
#include "library/firmware_info/setup_options.h"
#include "platform/runtime/event.h"
#include "platform/uefi/hii.h"

namespace qyx::boot_library {

inline constexpr EFI_GUID StringListGuid = "3b4d9b23-95ac-44f6-9fcd-0e9594586c72"_guid;

// Whether each of the two waypoints around a connection is triggered.
struct WaypointSwitches {
  bool before = true;
  bool after = true;
};

struct Settings {
  bool skipSharedBuffer = true;
  Option121Source option121 = Option121Source::Fixed;
  bool connectConOutFirst = false;
  WaypointSwitches conInWaypoints;
  WaypointSwitches conOutWaypoints;
  WaypointSwitches connectAllWaypoints;
};

// EFI_ABORTED when the strings cannot be added to the HII database.
EFI_STATUS BootLibConstructor(const Settings& settings = {});

// The library's state in this image.
class BootLibrary {
 public:
  explicit BootLibrary(const Settings& settings) : settings(settings) {}
  ~BootLibrary();

  EFI_STATUS Start();

  const Settings settings;
  BootLibSharedState* shared = nullptr;
  EFI_HII_HANDLE strings = nullptr;
  ModalToggleProtocol* modalToggle = nullptr;  // Null until it is installed.

 private:
  void FindModalToggle();

  Event modalToggleInstalled_;
};

inline BootLibrary& Library() { return ImageState<BootLibrary>(); }

}  // namespace qyx::boot_library
