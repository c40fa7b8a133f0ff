#include "flashsmi/flash_chipset/flash_chipset.h"

EFI_STATUS qyx::ImageMain() {
  return StartOnce<flash_chipset::FlashChipset>(flash_chipset::Settings{});
}
