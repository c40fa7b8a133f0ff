// What the display engine asks of the platform: the resolution gate and a speaker.
#pragma once

#include "include/resolution_gate.h"
#include "include/speaker.h"
#include "platform/runtime/callback.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::board {

// The speaker is silent: it tells a listener of each beep.
class DisplayHooks : public SpeakerProtocol {
 public:
  using Listener = Callback<void(uint16_t hertz, size_t microseconds)>;

  explicit DisplayHooks(Listener listener = {})
      : SpeakerProtocol{.SetFrequency = Thunk<&DisplayHooks::Tune>,
                        .Beep = Thunk<&DisplayHooks::Sound>},
        listener_(listener) {}

  EFI_STATUS Start() {
    EFI_HANDLE handle = nullptr;
    TRY(InstallProtocol(handle, ResolutionGateProtocol::Guid));
    return InstallProtocol<SpeakerProtocol>(handle, *this);
  }

 private:
  EFI_STATUS Tune(uint16_t hertz) {
    hertz_ = hertz;
    return EFI_SUCCESS;
  }

  EFI_STATUS Sound(size_t count, size_t duration, size_t /*interval*/) {
    for (size_t i = 0; listener_ && i < count; ++i)
      listener_(hertz_, duration);
    return EFI_SUCCESS;
  }

  Listener listener_;
  uint16_t hertz_ = 0;
};

}  // namespace qyx::board
