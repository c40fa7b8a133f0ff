// The size of the laptop's panel, as its full-screen boot logo tells it.
#pragma once

#include "displayengine/setup/settings.h"
#include "platform/runtime/result.h"

namespace qyx::canvas {

// The size of the first such logo that the badging driver has a place for. EFI_UNSUPPORTED without
// that driver or without a graphical console.
Result<Resolution> GetNativePanelResolution();

}  // namespace qyx::canvas
