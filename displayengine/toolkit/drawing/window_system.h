// The engine's way to the window manager.
#pragma once

#include "include/window_manager.h"

namespace qyx::canvas {

// Locates the protocol. Nothing in the toolkit may be used before this has succeeded.
EFI_STATUS ConnectWindowManager();

WindowManagerProtocol& WindowManager();

}  // namespace qyx::canvas
