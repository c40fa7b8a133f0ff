/*
 * Plays UEFI runtime services on state that lives in the object. A reset is recorded and, within
 * UntilReset, thrown as an exception that unwinds the caller, as a real one never returns. The
 * clock follows the time of the bed's events: SetTime keeps a date and the moment it was set, and
 * GetTime adds what has passed since.
 */
#include "tests/support/runtime.h"

#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

namespace chrono = std::chrono;

// Empty, as it only unwinds the stack to UntilReset; the details of a reset are in `resets`.
struct MachineStopped {};

chrono::year_month_day DateOf(const EFI_TIME& time) {
  return chrono::year{time.Year} / time.Month / time.Day;
}

bool IsValid(const EFI_TIME* time) {
  // ok() refuses dates such as 30 February. Time zones are minutes, at most 1440 either way, and
  // the value for an unspecified one lies outside that range.
  return time && time->Year >= 1900 && time->Year <= 9999 && DateOf(*time).ok() &&
         time->Hour < 24 && time->Minute < 60 && time->Second < 60 &&
         time->Nanosecond < 1'000'000'000 &&
         (time->TimeZone == EFI_UNSPECIFIED_TIMEZONE || std::abs(time->TimeZone) <= 24 * 60);
}

}  // namespace

bool FakeRuntime::UntilReset(const std::function<void()>& action) {
  const ScopedValue awaiting{awaitingReset_, true};
  try {
    action();
  } catch (const MachineStopped&) {
    // True means that the action was cut short, false that it returned by itself. Other exceptions
    // pass through.
    return true;
  }
  return false;
}

void FakeRuntime::StopIfAwaited() const {
  if (awaitingReset_)
    throw MachineStopped{};
}

void FakeRuntime::ResetSystem(EFI_RESET_TYPE type, EFI_STATUS status, size_t size,
                              const void* data) {
  // Recorded before the throw, or the test would never see it. Null data counts as empty whatever
  // `size` says.
  resets.push_back({type, status, BlobAt(data, data ? size : 0)});
  StopIfAwaited();
}

EFI_STATUS FakeRuntime::GetTime(EFI_TIME* time, EFI_TIME_CAPABILITIES* capabilities) {
  if (!time)
    return EFI_INVALID_PARAMETER;
  // Summed as one point in time, so that carries work out: 23:59:30 on 31 December, set 45 seconds
  // ago, gives 00:00:15 on 1 January.
  const auto now = chrono::sys_days{DateOf(timeSet_)} + chrono::hours{timeSet_.Hour} +
                   chrono::minutes{timeSet_.Minute} + chrono::seconds{timeSet_.Second} +
                   chrono::floor<chrono::seconds>(Bed().events.Now() - setAt_);
  const auto midnight = chrono::floor<chrono::days>(now);
  const chrono::year_month_day date{midnight};
  const chrono::hh_mm_ss clock{now - midnight};
  *time = {.Year = static_cast<uint16_t>(int{date.year()}),
           .Month = static_cast<uint8_t>(unsigned{date.month()}),
           .Day = static_cast<uint8_t>(unsigned{date.day()}),
           .Hour = static_cast<uint8_t>(clock.hours().count()),
           .Minute = static_cast<uint8_t>(clock.minutes().count()),
           .Second = static_cast<uint8_t>(clock.seconds().count()),
           .TimeZone = timeSet_.TimeZone,
           .Daylight = timeSet_.Daylight};
  if (capabilities)
    *capabilities = {.Resolution = 1, .Accuracy = 50'000'000, .SetsToZero = false};
  return EFI_SUCCESS;
}

EFI_STATUS FakeRuntime::SetTime(const EFI_TIME* time) {
  if (!IsValid(time))
    return EFI_INVALID_PARAMETER;
  timeSet_ = *time;
  setAt_ = Bed().events.Now();
  return EFI_SUCCESS;
}

EFI_STATUS FakeRuntime::GetWakeupTime(BOOLEAN* enabled, BOOLEAN* pending, EFI_TIME* time) {
  if (!enabled || !pending || !time)
    return EFI_INVALID_PARAMETER;
  *enabled = wakeupEnabled;
  *pending = false;
  *time = wakeupTime;
  return EFI_SUCCESS;
}

EFI_STATUS FakeRuntime::SetWakeupTime(BOOLEAN enable, const EFI_TIME* time) {
  if (enable && !IsValid(time))
    return EFI_INVALID_PARAMETER;
  wakeupEnabled = enable;
  // Disabling keeps the last time, and `time` may then be null.
  if (enable)
    wakeupTime = *time;
  return EFI_SUCCESS;
}

// Virtual addresses equal physical ones here.
EFI_STATUS FakeRuntime::ConvertPointer(size_t, void** address) {
  return address ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

EFI_STATUS FakeRuntime::GetNextMonotonicCount(uint64_t* count) {
  if (!count)
    return EFI_INVALID_PARAMETER;
  *count = monotonicCount_++;
  return EFI_SUCCESS;
}

EFI_STATUS FakeRuntime::UpdateCapsule(EFI_CAPSULE_HEADER** headers, size_t count,
                                      EFI_PHYSICAL_ADDRESS scatterGatherList) {
  if (!headers || count == 0)
    return EFI_INVALID_PARAMETER;
  for (const EFI_CAPSULE_HEADER* header : std::span{headers, count}) {
    if ((header->Flags & CAPSULE_FLAGS_PERSIST_ACROSS_RESET) != 0 && scatterGatherList == 0)
      return EFI_INVALID_PARAMETER;
    // Recorded before onCapsule is asked, so a capsule that it refuses is in the list too.
    capsules.push_back(BlobAt(header, header->CapsuleImageSize));
    if (onCapsule)
      TRY(onCapsule(capsules.back()));
  }
  return EFI_SUCCESS;
}

EFI_STATUS FakeRuntime::QueryCapsuleCapabilities(EFI_CAPSULE_HEADER** headers, size_t count,
                                                 uint64_t* largest, EFI_RESET_TYPE* reset) {
  // The headers themselves are not read: the answer is the same for all capsules.
  if (!headers || count == 0 || !largest || !reset)
    return EFI_INVALID_PARAMETER;
  *largest = largestCapsule;
  *reset = capsuleReset;
  return EFI_SUCCESS;
}

}  // namespace qyx::test
