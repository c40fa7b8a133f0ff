#include "board/services/pointers/usb_pointer.h"

EFI_STATUS qyx::ImageMain() { return StartOnce<board::UsbPointerDriver>(); }
