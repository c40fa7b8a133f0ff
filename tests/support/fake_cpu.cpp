#include "tests/support/fake_cpu.h"

#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

EFI_STATUS EFIAPI GetTimerValue(EFI_CPU_ARCH_PROTOCOL* /*self*/, uint32_t /*timerIndex*/,
                                uint64_t* ticks, uint64_t* femtosecondsPerTick) {
  *ticks = Bed().events.Now().count();
  if (femtosecondsPerTick != nullptr)
    *femtosecondsPerTick = 1'000'000;
  return EFI_SUCCESS;
}

}  // namespace

EFI_CPU_ARCH_PROTOCOL MakeFakeCpu() { return {.GetTimerValue = GetTimerValue}; }

}  // namespace qyx::test
