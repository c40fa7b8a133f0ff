// The build settings of RetimerFmpDxe.
#pragma once

#include "include/capsule_delivery.h"
#include "platform/hardware/cpu.h"
#include "platform/hardware/pci.h"

namespace qyx::retimer {

struct Settings {
  // Without `TbtRetimer1Version`, the retimer is asked for its version ...
  bool retimerVersionFromHardware = false;
  // ... or else taken to have this one.
  uint32_t retimerDefaultVersion = 0x00CF;

  // The host router's Native Host Interface.
  PciFunction retimerNhiLocation{0, 0x0D, 2};

  uint32_t capsuleSupportMask = DefaultCapsuleSupportMask;
  // The highest number of a Capsule#### variable.
  uint16_t capsuleResultMax = 0;

  uint16_t softwareSmiPort = SoftwareSmiPort;
};

}  // namespace qyx::retimer
