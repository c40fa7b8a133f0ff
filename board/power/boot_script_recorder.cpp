#include "board/power/boot_script_recorder.h"

#include <bit>
#include <cstring>

#include "platform/hardware/pci.h"
#include "platform/runtime/protocol.h"

namespace qyx::board {
namespace {

using Entry = BootScriptRecorder::Entry;

uint64_t PciRegisterAddress(uint64_t encoded) {
  const auto address = std::bit_cast<EFI_BOOT_SCRIPT_PCI_ADDRESS>(encoded);
  return PciFunction{address.Bus, address.Device, address.Function}.Base() +
         (address.ExtendedRegister != 0 ? address.ExtendedRegister : address.Register);
}

Result<Entry> Decode(size_t opcode, __builtin_ms_va_list arguments) {
  const auto width = __builtin_va_arg(arguments, uint32_t);
  if (width > EfiBootScriptWidthUint32)
    return EFI_UNSUPPORTED;
  Entry entry{.space = BusSpace::Memory,
              .width = static_cast<uint8_t>(1 << width),
              .address = __builtin_va_arg(arguments, uint64_t)};

  switch (opcode) {
    case EFI_BOOT_SCRIPT_IO_WRITE_OPCODE:
      entry.space = BusSpace::Port;
      break;
    case EFI_BOOT_SCRIPT_MEM_WRITE_OPCODE:
      break;
    case EFI_BOOT_SCRIPT_PCI_CONFIG_WRITE_OPCODE:
      entry.address = PciRegisterAddress(entry.address);
      break;
    case EFI_BOOT_SCRIPT_PCI_CONFIG_READ_WRITE_OPCODE:
      entry.address = PciRegisterAddress(entry.address);
      memcpy(&entry.set, __builtin_va_arg(arguments, const void*), entry.width);
      memcpy(&entry.keep, __builtin_va_arg(arguments, const void*), entry.width);
      return entry;
    default:
      return EFI_UNSUPPORTED;
  }
  if (const auto count = __builtin_va_arg(arguments, size_t); count != 1)
    return EFI_UNSUPPORTED;
  memcpy(&entry.set, __builtin_va_arg(arguments, const void*), entry.width);
  return entry;
}

}  // namespace

EFI_STATUS BootScriptRecorder::Start() {
  return InstallProtocol<EFI_S3_SMM_SAVE_STATE_PROTOCOL>(*this);
}

EFI_STATUS EFIAPI BootScriptRecorder::Record(const EFI_S3_SMM_SAVE_STATE_PROTOCOL*, size_t opcode,
                                             ...) {
  __builtin_ms_va_list arguments;
  __builtin_ms_va_start(arguments, opcode);
  const Result<Entry> entry = Decode(opcode, arguments);
  __builtin_ms_va_end(arguments);
  return ImageState<BootScriptRecorder>().entries_.Append(TRY(entry));
}

void BootScriptRecorder::Replay() const {
  for (const auto& [space, width, address, set, keep] : entries_) {
    if (space == BusSpace::Port) {
      backend::WritePort(static_cast<uint16_t>(address), width, set);
    } else {
      const uint64_t kept = keep != 0 ? backend::ReadMmio(address, width) & keep : 0;
      backend::WriteMmio(address, width, kept | set);
    }
  }
}

}  // namespace qyx::board
