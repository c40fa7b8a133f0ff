#include "board/crypto/hash_service.h"
#include "platform/runtime/image.h"

EFI_STATUS qyx::ImageMain() { return StartOnce<board::HashService>(); }
