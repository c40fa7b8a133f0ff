// The logo that a user has put on the EFI system partition. The operating system can write all that
// is read here.
#pragma once

#include "include/badging.h"

namespace qyx::logo {

inline constexpr size_t MaxLogoNameLength = 255;
// Twice what an uncompressed picture of the largest panel takes.
inline constexpr size_t MaxLogoFileSize = 32 * MiB;

struct LogoImage {
  ImageFormat format;
  Bytes file;
};

// EFI_UNSUPPORTED while `CustomLogoPcd` is off. A file that fails its check is EFI_CRC_ERROR, and
// is marked in `CustomLogoStateVariable`.
Result<LogoImage> LoadEspCustomLogo();

}  // namespace qyx::logo
