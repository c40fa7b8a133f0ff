// SetupCanvasForDevelopersDxe: a build of the display engine with the developer keys.
#include "displayengine/setup/engine.h"
#include "platform/runtime/image.h"

EFI_STATUS qyx::ImageMain() {
  return StartOnce<canvas::Engine>(canvas::Settings{.developerKeys = true});
}
