#include "smm/platform_power/msr_store.h"

#include "library/chipset/timer.h"
#include "platform/hardware/cpu.h"

namespace qyx::platform_power {
namespace {

constexpr uint32_t AesConfigMsr = 0x13C;
constexpr uint32_t TemperatureTargetMsr = 0x1A2;
constexpr uint32_t PlatformInfoMsr = 0xCE;
constexpr uint64_t TemperatureTargetWritable = Bit(30);

// Of CPUID leaf 1.
constexpr uint32_t HasAes = Bit(25);
constexpr BitField InitialApicId{24, 8};

constexpr unsigned CompletionPolls = 10'000;
constexpr unsigned MicrosecondsPerPoll = 100;

// The threads of a core share the AES register, and the boot processor's core has its own pass.
bool IsFirstThreadOfAnotherCore() {
  const uint32_t id = InitialApicId.Get(Cpuid(1).ebx);
  return id == 2 || id == 4 || id == 6;
}

// Writing either of these faults unless the processor allows it.
bool IsWritable(uint32_t msr) {
  if (msr == AesConfigMsr)
    return ReadMsr(AesConfigMsr) == 0;
  return msr != TemperatureTargetMsr || (ReadMsr(PlatformInfoMsr) & TemperatureTargetWritable) != 0;
}

}  // namespace

EFI_STATUS MsrStore::Start() {
  const size_t cpuCount = SmmServices().NumberOfCpus;
  TRY(slots_.Resize(cpuCount * msrs_.size()));
  for (size_t cpu = 0; cpu < cpuCount; ++cpu)
    TRY(jobs_.Append({this, std::span{slots_}.subspan(cpu * msrs_.size(), msrs_.size())}));
  return EFI_SUCCESS;
}

void MsrStore::Transfer(StateMode mode) {
  for (Job& job : jobs_)
    job.mode = mode;
  const size_t current = SmmServices().CurrentlyExecutingCpu;
  if (current < jobs_.size()) {
    TransferHere(jobs_[current], Pass::BootProcessor);
    TransferHere(jobs_[current], Pass::EveryProcessor);
  }
  for (size_t cpu = 0; cpu < jobs_.size(); ++cpu) {
    if (cpu != current)
      RunOnOtherProcessor(jobs_[cpu], cpu);
  }
}

void MsrStore::RunOnOtherProcessor(Job& job, size_t cpu) {
  job.done = false;
  if (Failed(SmmServices().SmmStartupThisAp(RunJob, cpu, &job)))
    return;
  // The service need not wait for the procedure.
  for (unsigned poll = 0; poll < CompletionPolls; ++poll) {
    if (__atomic_load_n(&job.done, __ATOMIC_ACQUIRE))
      return;
    PmTimerStall(MicrosecondsPerPoll);
  }
}

void EFIAPI MsrStore::RunJob(void* argument) {
  Job& job = *static_cast<Job*>(argument);
  job.store->TransferHere(job, Pass::EveryProcessor);
  __atomic_store_n(&job.done, true, __ATOMIC_RELEASE);
}

void MsrStore::TransferHere(const Job& job, Pass pass) const {
  const bool handlesAes =
      (Cpuid(1).ecx & HasAes) != 0 && (pass == Pass::BootProcessor || IsFirstThreadOfAnotherCore());
  for (size_t index = 0; index < msrs_.size(); ++index) {
    const uint32_t msr = msrs_[index];
    std::optional<uint64_t>& slot = job.slots[index];
    if (msr == AesConfigMsr && !handlesAes)
      continue;
    if (job.mode == StateMode::Save)
      slot = ReadMsr(msr);
    else if (slot && IsWritable(msr))
      WriteMsr(msr, *slot);
  }
}

}  // namespace qyx::platform_power
