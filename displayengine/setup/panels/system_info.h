// What the status strip says about the processor and the memory, from SMBIOS.
#pragma once

#include "platform/runtime/string.h"

namespace qyx::canvas {

// A text is empty when no record tells it. Of several records the last one counts.
struct SystemInfo {
  String processor;
  String memoryFrequency;
  String memorySize;
};

Result<SystemInfo> ReadSystemInfo();

}  // namespace qyx::canvas
