// CustomLogoSwitchDxe: allows a custom logo, as the laptop's platform driver would.
#include "include/badging.h"
#include "platform/runtime/image.h"

EFI_STATUS qyx::ImageMain() { return SetPcd(CustomLogoPcd, true); }
