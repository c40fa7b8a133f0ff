#include "board/backend/shared_devices.h"
#include "board/flash_tools/smm_services.h"
#include "platform/runtime/image.h"

EFI_STATUS qyx::ImageMain() { return board::StartFlashToolsSmm(board::SharedDevices()); }
