#include "boot/logo_policy/logo_policy.h"
#include "platform/runtime/image.h"

EFI_STATUS qyx::ImageMain() { return StartOnce<logo::LogoPolicy>(logo::Settings{}); }
