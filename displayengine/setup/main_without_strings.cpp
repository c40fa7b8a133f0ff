// The variant that has no string package, and shows the texts of its markup in every language.
#include "displayengine/setup/engine.h"

EFI_STATUS qyx::ImageMain() {
  return StartOnce<canvas::Engine>(canvas::Settings{.engineStringPackage = false});
}
