#include "board/backend/shared_devices.h"
#include "board/flash_tools/smm_services.h"

EFI_STATUS qyx::ImageMain() { return board::StartFlashToolsSmm(board::SharedDevices()); }
