#include "setuppointer/pointer_driver.h"

EFI_STATUS qyx::ImageMain() { return StartOnce<pointer::PointerDriver>(); }
