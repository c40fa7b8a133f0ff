// Giving the setup pointer the engine's cursor.
#pragma once

#include "platform/uefi/base.h"

namespace qyx::canvas {

// False also when there is no setup pointer.
bool IsPointerStarted();

EFI_STATUS SetEngineCursorImage();

}  // namespace qyx::canvas
