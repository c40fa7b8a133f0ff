#include "displayengine/setup/engine.h"

EFI_STATUS qyx::ImageMain() { return StartOnce<canvas::Engine>(canvas::Settings{}); }
