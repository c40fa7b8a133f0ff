#include "flashsmi/flash_chipset/bios_guard.h"

#include "include/bios_guard.h"
#include "include/tool_smi.h"
#include "platform/hardware/cpu.h"
#include "platform/runtime/hob.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/hob.h"

namespace qyx::flash_chipset {
namespace {

// This platform updates its flash in the mode that the PI standard calls recovery.
constexpr EFI_BOOT_MODE FlashUpdateBootMode = BOOT_IN_RECOVERY_MODE;

bool IsSet(const MsrFlag& flag) { return (ReadMsr(flag.index) & flag.mask) != 0; }

// The second register exists only on a processor that has the feature.
bool IsEnabled() { return IsSet(BiosGuardSupported) && IsSet(BiosGuardEnabled); }

template <typename T>
Result<T> ReadHobField(const HobField<T>& field) {
  return ReadAt<T>(TRY(FindGuidHob(field.hob)), field.offset - sizeof(EFI_HOB_GUID_TYPE));
}

}  // namespace

EFI_STATUS BiosGuard::InitBiosGuardArea() {
  isFlashUpdateBoot_ = GetBootMode() == FlashUpdateBootMode;
  const bool isAnnounced =
      isFlashUpdateBoot_ && ReadVariableAs<uint8_t>(BiosGuardStatusVariable).ValueOr(0) != 0;
  if (!isAnnounced && !(IsEnabled() && IsSet(BiosGuardLocked)))
    return EFI_SUCCESS;

  if (TRY(ReadHobField(BiosGuardModuleField)) == 0)
    return EFI_NOT_FOUND;
  const uint8_t size = TRY(ReadHobField(BiosGuardAreaSizeField));
  const auto depth = static_cast<uint8_t>(TRY(ReadHobField(BiosGuardSetAsideField)) + size);
  const uint32_t base = TRY(ReadHobField(BiosGuardTopField)) - depth;
  area_ = {base * MiB, size * MiB};
  return EFI_SUCCESS;
}

EFI_STATUS BiosGuard::BiosGuardUpdate() const {
  using Header = BiosGuardPackageHeader;
  if (!IsEnabled())
    return EFI_UNSUPPORTED;
  // Not EFI_UNSUPPORTED, on which the command would go on and report success.
  const auto* tool = FindProtocol<ToolSmiProtocol>();
  auto* service = FindProtocol<BiosGuardProtocol>();
  if (tool == nullptr || service == nullptr || area_.size < Header::CertificateDistance)
    return EFI_NOT_READY;

  const uint32_t address = tool->ReadCpuRegister(EFI_SMM_SAVE_STATE_REGISTER_RSI);
  const uint32_t totalSize = tool->ReadCpuRegister(EFI_SMM_SAVE_STATE_REGISTER_RDI);
  if (!tool->IsInCommandBuffer(address, totalSize))
    return EFI_INVALID_PARAMETER;
  const ByteSpan request = BytesAt(PointerTo(address), totalSize);
  const auto header = TRY(ReadAt<Header>(request));
  const uint64_t packageSize = sizeof header + header.scriptSize + header.dataSize;
  const uint64_t certificateOffset = area_.size - Header::CertificateDistance;
  if (totalSize != packageSize + Header::CertificateSize || packageSize > certificateOffset)
    return EFI_INVALID_PARAMETER;

  const MutableByteSpan area = MutableBytesAt(PointerTo(area_.base), area_.size);
  // One memset, as the optimiser makes of a fill anyway: a build with the sanitizers would clear
  // the area's megabytes a byte at a time.
  memset(area.data(), 0, area.size());
  TRY(WriteBytesAt(area, 0, request.first(packageSize)));
  TRY(WriteAt(area, 0, header));  // The one that was checked.
  TRY(WriteBytesAt(area, certificateOffset, request.subspan(packageSize)));
  return service->Execute(service, true);
}

EFI_STATUS EFIAPI ExtDataQuery(ExtDataInputRecord* input, ExtDataOutputRecord* output) {
  if (input == nullptr || output == nullptr)
    return EFI_INVALID_PARAMETER;
  if (input->type != ExtDataType::BiosGuardPackage && input->type != ExtDataType::BiosGuardStatus)
    return EFI_UNSUPPORTED;
  if (!IsEnabled()) {
    output->status = ExtDataOutputRecord::StatusUnsupported;
    return EFI_UNSUPPORTED;
  }

  output->blockSize = ExtDataOutputRecord::AnyBlockSize;
  output->dataSize = input->dataSize;
  if (input->type == ExtDataType::BiosGuardStatus) {
    output->status = ExtDataOutputRecord::StatusHasValue;
    output->value = static_cast<uint32_t>(ReadMsr(BiosGuardResultMsr));
  }
  return WriteAt(MutableBytesAt(input, sizeof *output), 0, *output);
}

}  // namespace qyx::flash_chipset
