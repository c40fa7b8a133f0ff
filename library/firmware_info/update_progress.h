// UpdateProgressLibrary: how far a firmware update has come, kept across resets.
#pragma once

#include "platform/runtime/result.h"

namespace qyx {

// A build setting: how the flash tool's hook numbers the phases. Only `Extended` has a phase 4.
enum class UpdateProgressMode : uint8_t { Standard = 0, Extended = 1 };

// For the variables.
EFI_STATUS UpdateProgressLibConstructor(UpdateProgressMode mode = UpdateProgressMode::Standard);
UpdateProgressMode GetUpdateProgressMode();

Result<uint32_t> GetUpdateProgress();
EFI_STATUS SetUpdateProgress(uint32_t phase);
// EFI_NOT_FOUND when there was none.
EFI_STATUS ClearUpdateProgress();
bool IsUpdateProgressState4();

bool IsDevFwCapsuleUpdateSet();

// For the marker in flash. Also detects the flash part.
EFI_STATUS UpdateMarkerLibConstructor();
bool IsUpdateMarkerSet();
// Goes through the `FlashAccessProtocol` of the image's phase, or else straight to the part.
EFI_STATUS WriteUpdateMarker(bool set);

}  // namespace qyx
