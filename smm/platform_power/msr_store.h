// A boot script cannot write model-specific registers, so they are kept in SMRAM, for each
// processor, until the state-restore SMI.
#pragma once

#include <optional>
#include <span>

#include "platform/runtime/guard.h"
#include "platform/runtime/vector.h"

namespace qyx::platform_power {

enum class StateMode : uint8_t { Save, Restore };

class MsrStore : Pinned {
 public:
  explicit MsrStore(std::span<const uint16_t> msrs) : msrs_(msrs) {}

  EFI_STATUS Start();

  // On every processor in turn. Only what was saved is restored.
  void Transfer(StateMode mode);

 private:
  // What one processor is asked to do. It outlives the SMI, as a processor that is late may.
  struct Job {
    const MsrStore* store;
    std::span<std::optional<uint64_t>> slots;
    StateMode mode;
    bool done;
  };

  enum class Pass : uint8_t { BootProcessor, EveryProcessor };

  static void EFIAPI RunJob(void* job);
  static void RunOnOtherProcessor(Job& job, size_t cpu);
  void TransferHere(const Job& job, Pass pass) const;

  std::span<const uint16_t> msrs_;
  Vector<std::optional<uint64_t>> slots_;
  Vector<Job> jobs_;  // By processor.
};

}  // namespace qyx::platform_power
