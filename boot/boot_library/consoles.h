// The console variables: connecting the devices that they list, and forgetting those that are gone.
#pragma once

#include <optional>

#include "platform/runtime/device_path.h"

namespace qyx::boot_library {

// Connects ConIn, ConOut and ErrOut, and enters them in the system table. Gives up when the second
// of them fails.
EFI_STATUS ConnectConsoles();

// EFI_UNSUPPORTED without the variable, EFI_NOT_FOUND when no instance connects, and otherwise the
// status of the last instance.
EFI_STATUS ConnectConsoleVariable(const char16_t* name);

// Takes out the instances that match `remove`, and adds `append` unless it is there.
// EFI_UNSUPPORTED when the two are the same.
EFI_STATUS UpdateConsoleVariable(const char16_t* name, std::optional<DevicePathView> append,
                                 std::optional<DevicePathView> remove);

// The consoles, then all controllers, then the consoles that have appeared by that.
void ConnectAllWithWaypoints();

}  // namespace qyx::boot_library
