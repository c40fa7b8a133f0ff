#include "library/chipset/cmos.h"

#include <optional>

#include "platform/hardware/cpu.h"

namespace qyx {
namespace {

constexpr uint8_t NmiMask = Bit(7);

// Keeps the index port to ourselves. In SMM nothing can come between anyway.
class IndexGuard {
 public:
  IndexGuard() {
    if (!InSmm())
      interrupts_.emplace();
  }

 private:
  std::optional<InterruptsDisabled> interrupts_;
};

uint8_t WithCurrentNmiMask(uint8_t index) {
  return (StandardCmos.index.Read() & NmiMask) | (index & ~NmiMask);
}

}  // namespace

uint8_t CmosRead8(const CmosBank& bank, uint8_t index) {
  const IndexGuard guard;
  bank.index.Write(index);
  return bank.data.Read();
}

void CmosWrite8(const CmosBank& bank, uint8_t index, uint8_t value) {
  const IndexGuard guard;
  bank.index.Write(index);
  bank.data.Write(value);
}

uint8_t CmosReadStandard(uint8_t index) {
  const IndexGuard guard;
  return CmosRead8(StandardCmos, WithCurrentNmiMask(index));
}

void CmosWriteStandard(uint8_t index, uint8_t value) {
  const IndexGuard guard;
  CmosWrite8(StandardCmos, WithCurrentNmiMask(index), value);
}

}  // namespace qyx
