// Private to the drawing layer: what it keeps for the life of the engine.
#pragma once

#include <array>

#include "displayengine/toolkit/drawing/image_effects.h"
#include "displayengine/toolkit/drawing/image_table.h"
#include "include/window_manager.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/image.h"

namespace qyx::canvas {

struct DrawingState {
  explicit DrawingState(WindowManagerProtocol& protocol) : windowManager(protocol) {}

  WindowManagerProtocol& windowManager;

  EFI_HII_HANDLE imagePackage = nullptr;
  std::array<HiiImage, CursorImageId> namedImages;  // By id; without a bitmap until first used.
  Vector<Owned<OwnedImage>> heldImages;

  bool menuStyleFixed = false;
  bool pageImageChanged = true;
  const EFI_IMAGE_INPUT* pageImage = nullptr;
};

inline DrawingState& Drawing() { return ImageState<DrawingState>(); }

}  // namespace qyx::canvas
