// All device models of the laptop. The virtual board and the host test bed each have one of these.
#pragma once

#include <span>
#include <type_traits>

#include "board/devices/bus.h"
#include "board/devices/cmos.h"
#include "board/devices/embedded_controller.h"
#include "board/devices/flash.h"
#include "board/devices/flash_controls.h"
#include "board/devices/gpio.h"
#include "board/devices/history.h"
#include "board/devices/host_router.h"
#include "board/devices/keyboard_controller.h"
#include "board/devices/legacy_devices.h"
#include "board/devices/management_engine.h"
#include "board/devices/pch.h"
#include "board/devices/post_port.h"
#include "board/devices/power_management.h"
#include "board/devices/sensor_hub.h"
#include "board/devices/xhci.h"

namespace qyx::board {

struct PortWrite {
  uint16_t port;
  uint16_t value;

  bool operator==(const PortWrite&) const = default;
};

// On the board, DXE drivers, SMM drivers and applications share one copy, each with its own code.
// So a model holds no pointers and has no virtual functions.
struct Devices {
  // Both are false when no model claims the address.
  bool Access(BusAccess& access);
  bool CopyFromMemory(uint64_t address, std::span<uint8_t> destination);

  // A platform reset. The flash, the CMOS and the embedded controller's RAM keep their content.
  void Reset();

  LegacyDevices legacy;
  EmbeddedController ec;
  KeyboardController keyboard;
  Cmos<256> extendedCmos{ExtendedCmos};
  PostPort post;
  HostRouter hostRouter;
  Pch pch;
  PchPowerRegisters power;
  Gpio gpio;
  HostBridge hostBridge;
  Xhci xhci;
  Flash flash;
  FlashControls flashControls;
  ManagementEngine me;
  SensorHub sensorHub;
  Hpet hpet;  // As the legacy devices, only where the emulator does not have its own.

  // What the models took, in the order in which it came.
  History<PortWrite, 64> portWrites;
};
static_assert(std::is_trivially_copyable_v<Devices>);

}  // namespace qyx::board
