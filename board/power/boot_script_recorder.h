// The boot script, as SMM drivers add to it. The board never resumes from S3, so only tests replay.
#pragma once

#include "board/devices/bus.h"
#include "platform/runtime/vector.h"
#include "platform/uefi/s3_save_state.h"

namespace qyx::board {

class BootScriptRecorder : public EFI_S3_SMM_SAVE_STATE_PROTOCOL {
 public:
  // A PCI register is named by its address in memory.
  struct Entry {
    BusSpace space;
    uint8_t width;
    uint64_t address;
    uint32_t set;
    uint32_t keep = 0;

    bool operator==(const Entry&) const = default;
  };

  BootScriptRecorder() : EFI_S3_SMM_SAVE_STATE_PROTOCOL{.Write = Record} {}

  EFI_STATUS Start();

  void Replay() const;
  std::span<const Entry> Entries() const { return entries_; }

 private:
  static EFI_STATUS EFIAPI Record(const EFI_S3_SMM_SAVE_STATE_PROTOCOL* self, size_t opcode, ...);

  Vector<Entry> entries_;
};

}  // namespace qyx::board
