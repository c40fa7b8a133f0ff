// The platform's beeper. The display engine sounds it when a key is refused.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

struct SpeakerProtocol {
  static constexpr EFI_GUID Guid = "400b4476-3081-11d6-87ed-00062945c3b9"_guid;

  EFI_STATUS(EFIAPI* SetFrequency)(SpeakerProtocol* self, uint16_t hertz);
  // The duration of each beep and the pause between two are in microseconds.
  EFI_STATUS(EFIAPI* Beep)(SpeakerProtocol* self, size_t count, size_t duration, size_t interval);
};

}  // namespace qyx
