// The chipset's BIOS Guard service. It keeps a log of the work queued to it and runs no package.
#pragma once

#include <sstream>
#include <string>

#include "include/bios_guard.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/thunk.h"
#include "tests/support/test_bed.h"

namespace qyx::test {

class FakeBiosGuard : public BiosGuardProtocol, Pinned {
 public:
  FakeBiosGuard()
      : BiosGuardProtocol{.Write = Thunk<&FakeBiosGuard::OnWrite>,
                          .Erase = Thunk<&FakeBiosGuard::OnErase>,
                          .Execute = Thunk<&FakeBiosGuard::OnExecute>} {
    calls_ << std::hex;
  }

  // Turns the feature on in the chipset and its hand-off blocks, with an update area of one
  // megabyte, and installs the service.
  void Enable(TestBed& bed) {
    area = bed.memory.AllocateLow(MiB, MiB);
    const uint64_t base = AddressOf(area);
    bed.devices.flashControls.biosGuard.control = 0b11;
    bed.tables.AddGuidHob(BiosGuardSetAsideField.hob, Blob{0, 4});
    bed.tables.AddGuidHob(BiosGuardHob, Join(Blob(752), uint64_t{1}, Blob(8), uint8_t{1}));
    bed.tables.AddGuidHob(BiosGuardTopField.hob, Join(Blob(12), uint32_t(base / MiB + 4 + 1)));
    bed.smmProtocols.Install<BiosGuardProtocol>(*this);
  }

  // What was asked, in order, with flash offsets in hexadecimal: "erase 400000, execute; ".
  std::string Calls() const { return calls_.str(); }

  MutableByteSpan area;
  EFI_STATUS result = EFI_SUCCESS;
  int packagesRun = 0;

 private:
  void OnWrite(uint32_t address, uint32_t length, const uint8_t*) {
    calls_ << "write " << address << "+" << length << ", ";
  }
  void OnErase(uint32_t address) { calls_ << "erase " << address << ", "; }
  EFI_STATUS OnExecute(BOOLEAN biosUpdate) {
    calls_ << (biosUpdate ? "update; " : "execute; ");
    packagesRun += biosUpdate;
    return result;
  }

  std::ostringstream calls_;
};

}  // namespace qyx::test
