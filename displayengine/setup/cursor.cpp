#include "displayengine/setup/cursor.h"

#include "displayengine/toolkit/drawing/image_table.h"
#include "include/setup_pointer.h"
#include "library/graphics/rectangle.h"
#include "platform/runtime/protocol.h"

namespace qyx::canvas {

bool IsPointerStarted() {
  const auto* pointer = FindProtocol<SetupPointerProtocol>();
  return pointer != nullptr && pointer->started;
}

EFI_STATUS SetEngineCursorImage() {
  SetupPointerProtocol& pointer = *TRY(LocateProtocol<SetupPointerProtocol>());
  const EFI_IMAGE_INPUT image = TRY(LoadEngineImage(CursorImageId));

  const HeldLock lock{pointer.lock};
  OverlayRecord& cursor = pointer.cursorOverlay;
  FreePool(std::exchange(cursor.pixels, image.Bitmap));
  cursor.rectangle = RectAt({pointer.cursorX, pointer.cursorY}, {image.Width, image.Height});
  return EFI_SUCCESS;
}

}  // namespace qyx::canvas
