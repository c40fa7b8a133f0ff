#include "smm/platform_power/xhci.h"

#include "smm/platform_power/bar.h"
#include "smm/platform_power/registers.h"

namespace qyx::platform_power {
namespace {

constexpr Mmio32 PciExpressBar = HostBridge.Config32(0x60);
constexpr uint32_t PciExpressBarFlags = 0x03FFFFFF;

constexpr PciFunction Controller{0, 20, 0};
constexpr uint32_t BarFlags = 0xF;
constexpr uint32_t WideBar = Bit(2);
constexpr uint64_t RegisterSpaceSize = 64 * KiB;

constexpr uint64_t CapabilityParameters = 0x10;  // HCCPARAMS1
// Both count in dwords.
constexpr BitField FirstCapability{16, 16};
constexpr BitField NextCapability{8, 8};
constexpr BitField CapabilityId{0, 8};
constexpr uint32_t LegacySupport = 1;
constexpr uint64_t LegacyControl = 4;
constexpr uint32_t LegacySmiBits = 0xFF000001;

Result<Bar> FindRegisters(const SmramMap& smram) {
  const Bar configuration{smram, PciExpressBar.Read(), PciExpressBarFlags};
  if (TRY(configuration.At<uint16_t>(Controller.Offset() + pci::VendorId)).Read() == UINT16_MAX)
    return EFI_NOT_FOUND;
  uint64_t bar = TRY(configuration.At(Controller.Offset() + pci::Bar0)).Read();
  if ((bar & WideBar) != 0)
    bar |= uint64_t{TRY(configuration.At(Controller.Offset() + pci::Bar1)).Read()} << 32;
  return Bar{smram, bar, BarFlags};
}

}  // namespace

EFI_STATUS EndUsbLegacySmis(const SmramMap& smram) {
  const Bar registers = TRY(FindRegisters(smram));
  uint64_t step = FirstCapability.Get(TRY(registers.At(CapabilityParameters)).Read());
  // Every step leads forward, so the end of the register space bounds the walk.
  for (uint64_t offset = 0; step != 0;) {
    offset += step * sizeof(uint32_t);
    if (offset + LegacyControl >= RegisterSpaceSize)
      break;
    const uint32_t capability = TRY(registers.At(offset)).Read();
    if (CapabilityId.Get(capability) == LegacySupport) {
      TRY(registers.At(offset + LegacyControl)).Clear(LegacySmiBits);
      return EFI_SUCCESS;
    }
    step = NextCapability.Get(capability);
  }
  return EFI_NOT_FOUND;
}

}  // namespace qyx::platform_power
