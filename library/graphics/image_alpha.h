// The HII image protocol knows no alpha channel, only a flag that makes one colour transparent.
#pragma once

#include "platform/uefi/hii_protocols.h"

namespace qyx {

// In EFI_IMAGE_INPUT::Flags: the fourth byte of each pixel is its alpha.
inline constexpr uint32_t ImageAlphaFixed = 0x80000000;

// Makes every pixel opaque but, with EFI_IMAGE_TRANSPARENT, those that are all zero. The flags
// become ImageAlphaFixed; an image that has that flag already is left alone.
EFI_STATUS FixImageAlpha(EFI_IMAGE_INPUT* image);

}  // namespace qyx
