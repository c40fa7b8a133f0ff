// UpdateProgressLibrary: how far a firmware update has come, kept across resets.
#pragma once

#include <array>
#include <bit>
#include <optional>

#include "include/firmware_info.h"
#include "platform/hardware/io.h"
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
// For a driver that reads the marker before every call that it serves: where the marker lies,
// found once, or nothing without its region; and whether the marker there is set.
std::optional<uint64_t> FindUpdateMarker();
[[gnu::always_inline]] inline bool IsUpdateMarkerSetAt(uint64_t address) {
  // As two words, so that the comparison is a few instructions in place.
  using Words = std::array<uint64_t, 2>;
  const auto found = ReadMmioRecord<Words>(address);
  constexpr auto marker = std::bit_cast<Words>(UpdateMarker);
  return found[0] == marker[0] && found[1] == marker[1];
}
// Goes through the `FlashAccessProtocol` of the image's phase, or else straight to the part.
EFI_STATUS WriteUpdateMarker(bool set);

}  // namespace qyx
