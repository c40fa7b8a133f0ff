#include "displayengine/toolkit/drawing/window_system.h"

#include "displayengine/toolkit/drawing/drawing_state.h"
#include "platform/runtime/protocol.h"

namespace qyx::canvas {

EFI_STATUS ConnectWindowManager() {
  return StartOnce<DrawingState>(*TRY(LocateProtocol<WindowManagerProtocol>()));
}

WindowManagerProtocol& WindowManager() { return Drawing().windowManager; }

}  // namespace qyx::canvas
