// The one copy of the device models that all images on the board share.
#pragma once

#include "board/backend/emulator.h"
#include "board/devices/devices.h"

namespace qyx::board {

struct DeviceMemory {
  // Memory that holds anything else is new, or was written by a build with other models.
  static constexpr uint64_t ExpectedStamp = uint64_t{sizeof(Devices)} << 32 | 0x42585951;

  uint64_t stamp;
  Devices devices;
};
static_assert(sizeof(DeviceMemory) <=
              emulator::ScreenReportMemory.base - emulator::DeviceMemory.base);

inline DeviceMemory& SharedMemory() {
  return *PointerTo<DeviceMemory>(emulator::DeviceMemory.base);
}

// For stand-ins and test applications, in DXE and in SMM.
inline Devices& SharedDevices() { return SharedMemory().devices; }

}  // namespace qyx::board
