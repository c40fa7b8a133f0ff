#include "smm/platform_power/boot_script.h"

#include <bit>

#include "platform/runtime/protocol.h"
#include "platform/uefi/s3_save_state.h"

namespace qyx::platform_power {
namespace {

constexpr size_t OneValue = 1;

EFI_STATUS Record(size_t opcode, EFI_BOOT_SCRIPT_WIDTH width, uint64_t address, auto... rest) {
  const auto* script = TRY(LocateProtocol<EFI_S3_SMM_SAVE_STATE_PROTOCOL>());
  return script->Write(script, opcode, width, address, rest...);
}

uint64_t PciAddress(PciFunction function, uint16_t offset) {
  EFI_BOOT_SCRIPT_PCI_ADDRESS address{0, function.function, function.device, function.bus};
  if (offset > UINT8_MAX)
    address.ExtendedRegister = offset;
  else
    address.Register = static_cast<uint8_t>(offset);
  return std::bit_cast<uint64_t>(address);
}

}  // namespace

EFI_STATUS RecordIoWrite8(uint16_t port, uint8_t value) {
  return Record(EFI_BOOT_SCRIPT_IO_WRITE_OPCODE, EfiBootScriptWidthUint8, port, OneValue, &value);
}

EFI_STATUS RecordMemoryWrite32(uint64_t address, uint32_t value) {
  return Record(EFI_BOOT_SCRIPT_MEM_WRITE_OPCODE, EfiBootScriptWidthUint32, address, OneValue,
                &value);
}

EFI_STATUS RecordPciWrite32(PciFunction function, uint16_t offset, uint32_t value) {
  return Record(EFI_BOOT_SCRIPT_PCI_CONFIG_WRITE_OPCODE, EfiBootScriptWidthUint32,
                PciAddress(function, offset), OneValue, &value);
}

EFI_STATUS RecordPciAndThenOr8(PciFunction function, uint16_t offset, uint8_t keep, uint8_t set) {
  return Record(EFI_BOOT_SCRIPT_PCI_CONFIG_READ_WRITE_OPCODE, EfiBootScriptWidthUint8,
                PciAddress(function, offset), &set, &keep);
}

}  // namespace qyx::platform_power
