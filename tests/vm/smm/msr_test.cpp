// With MsrSavingPowerSmm, each of the two real processors gets its own value back.
#include "include/acpi_mode.h"
#include "platform/hardware/cpu.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/cpu.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

constexpr uint32_t SysenterStack = 0x175;

using Values = std::array<uint64_t, 2>;

void EFIAPI ExchangeHere(void* argument) {
  uint64_t& value = *static_cast<uint64_t*>(argument);
  WriteMsr(SysenterStack, std::exchange(value, ReadMsr(SysenterStack)));
}

// Gives the values that the processors had.
Result<Values> Exchange(Values values) {
  auto* processors = TRY(LocateProtocol<EFI_MP_SERVICES_PROTOCOL>());
  ExchangeHere(&values[0]);
  TRY(processors->StartupThisAP(processors, ExchangeHere, 1, nullptr, 0, &values[1], nullptr));
  return values;
}

void Raise(uint8_t command) {
  SmiRegisters registers{.rax = command};
  RaiseSoftwareSmi(SoftwareSmiPort, registers);
}

}  // namespace

EFI_STATUS RunChecks() {
  constexpr Values Saved{0x1110, 0x2220};
  MUST(Exchange(Saved));
  Raise(StateRestoreSwSmi);
  Raise(AcpiEnableSwSmi);
  Check(MUST(Exchange({})) == Saved);
  Raise(StateRestoreSwSmi);
  Check(MUST(Exchange({})) == Saved);
  return EFI_SUCCESS;
}

}  // namespace qyx::test
