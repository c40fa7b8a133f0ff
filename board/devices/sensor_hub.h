// The mailbox of the integrated sensor hub.
#pragma once

#include "board/devices/pci_config.h"
#include "include/sensor_hub_mailbox.h"

namespace qyx::board {

// It is ready once its clock is set up and it has been reset twice. Its clients echo, in fragments.
class SensorHub {
 public:
  static constexpr uint32_t Bar = 0xFE0E0000;
  static constexpr size_t FragmentSize = 64;

  SensorHub() { config.Set(pci::Bar0, Bar); }

  bool Access(BusAccess& access);

  PciConfig config{ish::Function, PciConfig::Intel, ish::PchLpDeviceId};
  bool answers = true;
  uint32_t resetCount = 0;

 private:
  uint32_t& At(size_t offset) { return registers_[offset / 4]; }
  void TakeMessage();
  void PostNextMessage();

  std::array<uint32_t, 256> registers_{};
  uint32_t managementAnswers_ = 0;  // Still to be posted, before the echo.
  uint32_t managementCommand_ = 0;
  uint32_t echoHeader_ = 0;
  size_t echoLength_ = 0;
  size_t echoSent_ = 0;
};

}  // namespace qyx::board
