// The runtime services other than variables: the clock, resets and capsules.
#pragma once

#include <functional>
#include <optional>

#include "platform/uefi/runtime_services.h"
#include "tests/support/blob.h"
#include "tests/support/events.h"

namespace qyx::test {

class FakeRuntime {
 public:
  struct Reset {
    EFI_RESET_TYPE type;
    EFI_STATUS status;
    Blob data;
  };

  // ResetSystem is recorded and then returns, which the real one never does. Inside UntilReset it
  // ends `action` on the spot instead, and so does a halt. True if that happened.
  bool UntilReset(const std::function<void()>& action);
  void StopIfAwaited() const;
  std::vector<Reset> resets;

  // Every capsule that UpdateCapsule was given; `onCapsule` decides what it answers.
  std::vector<Blob> capsules;
  std::function<EFI_STATUS(const Blob& capsule)> onCapsule;
  uint64_t largestCapsule = 64 << 20;
  EFI_RESET_TYPE capsuleReset = EfiResetWarm;

  EFI_TIME wakeupTime{.Year = 2000, .Month = 1, .Day = 1};
  bool wakeupEnabled = false;

  // The services themselves. The clock starts at 2024-03-15 10:30:00 and follows virtual time.
  EFI_STATUS GetTime(EFI_TIME* time, EFI_TIME_CAPABILITIES* capabilities);
  EFI_STATUS SetTime(const EFI_TIME* time);
  EFI_STATUS GetWakeupTime(BOOLEAN* enabled, BOOLEAN* pending, EFI_TIME* time);
  EFI_STATUS SetWakeupTime(BOOLEAN enable, const EFI_TIME* time);
  EFI_STATUS ConvertPointer(size_t disposition, void** address);
  EFI_STATUS GetNextMonotonicCount(uint64_t* count);
  void ResetSystem(EFI_RESET_TYPE type, EFI_STATUS status, size_t size, const void* data);
  EFI_STATUS UpdateCapsule(EFI_CAPSULE_HEADER** headers, size_t count,
                           EFI_PHYSICAL_ADDRESS scatterGatherList);
  EFI_STATUS QueryCapsuleCapabilities(EFI_CAPSULE_HEADER** headers, size_t count, uint64_t* largest,
                                      EFI_RESET_TYPE* reset);

 private:
  EFI_TIME timeSet_{.Year = 2024,
                    .Month = 3,
                    .Day = 15,
                    .Hour = 10,
                    .Minute = 30,
                    .TimeZone = EFI_UNSPECIFIED_TIMEZONE};
  Duration setAt_{};
  uint64_t monotonicCount_ = 0;
  bool awaitingReset_ = false;
};

}  // namespace qyx::test
