#include "board/boot/boot_manager.h"

EFI_STATUS qyx::ImageMain() { return StartOnce<board::BootManager>(); }
