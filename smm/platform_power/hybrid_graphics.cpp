#include "smm/platform_power/hybrid_graphics.h"

#include <utility>

#include "include/platform_power.h"
#include "include/setup_variable.h"
#include "library/chipset/chipset.h"
#include "library/variable/variable.h"
#include "platform/runtime/protocol.h"

namespace qyx::platform_power {
namespace {

// The values of `SaSetupFields.primaryDisplay`.
enum class PrimaryDisplay : uint8_t { Integrated = 0, Peg = 1, PchSlot = 2, Hybrid = 4 };

// Only this maker's GPUs have state to keep, and the hidden function.
constexpr uint16_t StatefulVendor = 0x10DE;
constexpr uint16_t FunctionControl = 0x488;
constexpr uint32_t ShowFunction = Bit(25);

std::optional<PrimaryDisplay> PrimaryDisplayOf(uint8_t mode) {
  switch (mode) {
    case 1:
      return PrimaryDisplay::Integrated;
    case 2:
      return IsPchH() ? PrimaryDisplay::Peg : PrimaryDisplay::PchSlot;
    case 3:
    case 4:
      return PrimaryDisplay::Hybrid;
    default:
      return std::nullopt;
  }
}

Result<const HybridGraphicsProtocol*> FindStatefulGpu() {
  const auto* graphics = TRY(LocateProtocol<HybridGraphicsProtocol>());
  if (graphics->discreteVendorId != StatefulVendor)
    return EFI_UNSUPPORTED;
  return graphics;
}

Result<Mmio32> FindFunctionControl() {
  TRY(FindStatefulGpu());
  const auto record = TRY(ReadVariableAs<HybridGraphicsRecord>(HybridGraphicsVariable));
  return PciFunction{record.discreteBus, 0, 0}.Config32(FunctionControl);
}

}  // namespace

EFI_STATUS StoreGraphicsMode() {
  const uint8_t mode = TRY(LocateProtocol<HybridGraphicsProtocol>())->mode;
  const std::optional<PrimaryDisplay> display = PrimaryDisplayOf(mode);
  if (!display)
    return EFI_SUCCESS;

  Bytes systemAgent = TRY(ReadVariable(SaSetupVariable));
  Bytes setup = TRY(ReadVariable(SetupVariable));
  TRY(SaSetupFields.primaryDisplay.Store(systemAgent, std::to_underlying(*display)));
  TRY(SetupFields.graphicsMode.Store(setup, mode));
  // Each variable is written whether or not the other could be; the first failure is the answer.
  const EFI_STATUS first = WriteVariable(SaSetupVariable, NonVolatileRuntimeAccess, systemAgent);
  const EFI_STATUS second = WriteVariable(SetupVariable, NonVolatileRuntimeAccess, setup);
  return Failed(first) ? first : second;
}

EFI_STATUS SaveGraphicsState() {
  const HybridGraphicsProtocol* graphics = TRY(FindStatefulGpu());
  auto record = TRY(ReadVariableAs<HybridGraphicsRecord>(HybridGraphicsVariable));
  if (record.firstState == graphics->firstState && record.secondState == graphics->secondState)
    return EFI_SUCCESS;
  record.firstState = graphics->firstState;
  record.secondState = graphics->secondState;
  return WriteVariable(HybridGraphicsVariable, NonVolatileRuntimeAccess, BytesOf(record));
}

GpuFunctionShown::GpuFunctionShown() {
  const Result<Mmio32> control = FindFunctionControl();
  if (control && (control->Read() & ShowFunction) == 0) {
    control->Or(ShowFunction);
    changed_ = *control;
  }
}

GpuFunctionShown::~GpuFunctionShown() {
  if (changed_)
    changed_->Clear(ShowFunction);
}

}  // namespace qyx::platform_power
