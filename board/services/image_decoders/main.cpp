#include "board/services/image_decoders/image_decoders.h"
#include "platform/runtime/image.h"

EFI_STATUS qyx::ImageMain() { return StartOnce<board::ImageDecoders>(); }
