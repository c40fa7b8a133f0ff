#include "board/windowmanager/window_manager.h"

EFI_STATUS qyx::ImageMain() { return StartOnce<windows::WindowManager>(); }
